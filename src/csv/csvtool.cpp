// larkspur_csvtool: the conversions with both names given, for the build (it
// makes "Example.lkp" from data/Example.csv) and for scripts.
//
//     larkspur_csvtool --from-csv CSVFILE CATALOGUE
//     larkspur_csvtool --to-csv CATALOGUE CSVFILE
//
// An existing target is replaced. Errors go to standard error as "Error: ...".

#include "csv/batch.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTextStream>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    QTextStream messages(stderr);
    if (args.size() != 4
        || (args[1] != QLatin1String("--from-csv") && args[1] != QLatin1String("--to-csv"))) {
        messages << "Usage: larkspur_csvtool --from-csv CSVFILE CATALOGUE\n"
                    "       larkspur_csvtool --to-csv CATALOGUE CSVFILE\n";
        return lark::kBatchUsage;
    }
    const auto direction
        = args[1] == QLatin1String("--to-csv") ? lark::CsvDirection::ToCsv : lark::CsvDirection::FromCsv;
    lark::CsvBatchOptions options;
    options.replace = true;
    return lark::convertCsvFile(direction, args[2], args[3], options, messages);
}
