/*
 * Turns a customer form into column values, and stored figures back into the text of a box. The
 * table kFields ties each column to its control and its kind. stored converts one field, and
 * columnsOf walks the table for both public functions: columns takes every field, changedColumns
 * those whose text differs. The first refused figure ends the walk, so a caller gets either the
 * complete list or a message.
 */
#include "CustomerForm.h"

#include "core/NumberText.h"

#include <functional>

namespace CustomerFields
{
namespace
{
    enum class Kind { Text, Points, Money };

    // Column name, the control's text (the flag as "1"/"0") and how the column takes it;
    // a figure's box by its label.
    struct Field {
        const char *column;
        Kind kind;
        QString (*text)(const CustomerForm &);
        // Must be set for Points and Money, since stored dereferences it for them; Text fields
        // leave it null.
        const QString *box = nullptr;
    };

    // The order here is the order of the resulting columns, and it decides which refusal is
    // reported: with both the available points and the balance unreadable, the message names the
    // points.
    const Field kFields[] = {
        { "company_name", Kind::Text, [](const CustomerForm &f) { return f.companyname; } },
        { "company_address", Kind::Text, [](const CustomerForm &f) { return f.company_address; } },
        { "company_fax", Kind::Text, [](const CustomerForm &f) { return f.company_fax; } },
        { "company_tel", Kind::Text, [](const CustomerForm &f) { return f.tel; } },
        { "company_mobil", Kind::Text, [](const CustomerForm &f) { return f.mobil; } },
        { "company_client_type", Kind::Text, [](const CustomerForm &f) { return f.CustType; } },
        { "company_clientsource", Kind::Text, [](const CustomerForm &f) { return f.custLy; } },
        { "company_industry", Kind::Text, [](const CustomerForm &f) { return f.Custhy; } },
        { "company_client_status", Kind::Text, [](const CustomerForm &f) { return f.CustZt; } },
        { "company_income", Kind::Points, [](const CustomerForm &f) { return f.income; }, &kPointsBox },
        { "company_zgrs", Kind::Points, [](const CustomerForm &f) { return f.ZGRS; }, &kTotalPointsBox },
        { "company_prestige", Kind::Money, [](const CustomerForm &f) { return f.XYD; }, &kSpendingBox },
        { "company_field1", Kind::Money, [](const CustomerForm &f) { return f.ZHYE; }, &kBalanceBox },
        { "KH_GK", Kind::Text, [](const CustomerForm &f) { return f.GK ? QStringLiteral("1") : QStringLiteral("0"); } },
        { "company_description", Kind::Text, [](const CustomerForm &f) { return f.descript; } },
    };

    // Gives a failure for a refused figure, no value for an empty figure box, and otherwise the
    // value to store. An empty Text field is a value too, so clearing a name stores an empty text.
    Result<std::optional<QVariant>> stored(const Field &field, const CustomerForm &form)
    {
        using Value = Result<std::optional<QVariant>>;
        const QString text = field.text(form);
        if (field.kind == Kind::Text)
            return Value(QVariant(text));
        // The figures take what operators have always typed there: "1,000", "1e3", and
        // points with a fraction rounded to whole ones.
        const Result<std::optional<qint64>> number = NumberBox::read(*field.box, text,
            field.kind == Kind::Points ? NumberBox::Kind::RoundedWhole : NumberBox::Kind::Amount,
            NumberBox::Forms::Locale);
        if (!number)
            return Value::failure(number.error());
        if (!*number)
            return Value(std::nullopt);
        return Value(NumberBox::stored(**number));
    }

    Result<QVector<CustomerColumn>> columnsOf(
        const CustomerForm &form, const std::function<bool(const Field &)> &wanted)
    {
        QVector<CustomerColumn> out;
        for (const Field &f : kFields) {
            if (!wanted(f))
                continue;
            const Result<std::optional<QVariant>> value = stored(f, form);
            if (!value)
                return Result<QVector<CustomerColumn>>::failure(value.error());
            // An empty figure box still gets its entry, without a value; callers have to test for
            // that before binding it.
            out.append({ QString::fromLatin1(f.column), *value });
        }
        return out;
    }
}

std::optional<QVariant> moneyValue(const QString &typed)
{
    const auto d = ReadNumber(typed);
    if (!d)
        return std::nullopt;
    return QVariant(*d);
}

QString figureText(const QVariant &stored)
{
    if (stored.isNull() || !stored.isValid())
        return {};
    bool ok = false;
    const double d = stored.toDouble(&ok);
    // Stored text that is no number is shown unchanged instead of being lost.
    if (!ok)
        return stored.toString();
    // Integers are written directly, since the fifteen digits used below would round longer ones.
    if (stored.typeId() == QMetaType::LongLong || stored.typeId() == QMetaType::Int)
        return QString::number(stored.toLongLong());
    // Fifteen significant digits hide binary rounding: 0.30000000000000004 shows as 0.3.
    return QString::number(d, 'g', 15);
}

Result<QVector<CustomerColumn>> columns(const CustomerForm &form)
{
    return columnsOf(form, [](const Field &) { return true; });
}

Result<QVector<CustomerColumn>> changedColumns(const CustomerForm &shown, const CustomerForm &edited)
{
    // Texts are compared, not numbers: "12.5" retyped as "12.50" counts as changed and is read
    // again.
    return columnsOf(edited, [&shown, &edited](const Field &f) { return f.text(shown) != f.text(edited); });
}

}
