#include "runtime/qt/typedcombo.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QCompleter>
#include <QLineEdit>

namespace lark {

namespace {

    // Qt names an editable combo box on Linux by the text in it, so a screen
    // reader hears "Golf" where it should hear "Category". This one keeps the
    // box's accessible name (its caption) as the name and gives the text as the
    // value; its line and its list stay its children.
    class CaptionedComboAccessible final : public QAccessibleWidget
    {
    public:
        explicit CaptionedComboAccessible(QComboBox* box)
            : QAccessibleWidget(box, QAccessible::ComboBox)
        {
        }

        QString text(QAccessible::Text kind) const override
        {
            const QComboBox* box = comboBox();
            if (kind == QAccessible::Name && !box->accessibleName().isEmpty())
                return box->accessibleName();
            if (kind == QAccessible::Name || kind == QAccessible::Value)
                return box->isEditable() && box->lineEdit() ? box->lineEdit()->text() : box->currentText();
            return QAccessibleWidget::text(kind);
        }

        QStringList actionNames() const override
        {
            return QStringList { showMenuAction() } + QAccessibleWidget::actionNames();
        }

        void doAction(const QString& action) override
        {
            if (action == showMenuAction() || action == pressAction()) {
                QComboBox* box = comboBox();
                if (box->view() && box->view()->isVisible())
                    box->hidePopup();
                else
                    box->showPopup();
                return;
            }
            QAccessibleWidget::doAction(action);
        }

    private:
        QComboBox* comboBox() const { return static_cast<QComboBox*>(widget()); }
    };

    QAccessibleInterface* captionedComboFactory(const QString& className, QObject* object)
    {
        if (className == QLatin1String("QComboBox") && object && object->isWidgetType())
            return new CaptionedComboAccessible(static_cast<QComboBox*>(object));
        return nullptr;
    }

} // namespace

void makeTypedCombo(QComboBox* box, ComboCompletion completion)
{
    // Installed once, before any box is made: the factory installed last is asked first.
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(&captionedComboFactory);
        return true;
    }();
    (void)factoryInstalled;
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    if (QCompleter* completer = box->completer())
        completer->setCaseSensitivity(
            completion == ComboCompletion::HeedingCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

} // namespace lark
