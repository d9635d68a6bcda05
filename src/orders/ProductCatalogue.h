#pragma once
// The dish catalogue's rules over the product table: adding a dish with its checks,
// changing a cell and deleting a dish (administrators only: the right `per`, decided
// when the catalogue window loads).

#include "core/Result.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

struct NewDish {
    QString name; // product
    QString code; // Product_no
    QString price; // price
    QString unit; // dw
    QString category; // category ("" when none chosen)
};

namespace CatalogueText
{
inline const QString nameEmpty = QStringLiteral("菜名名不能为空");
inline const QString unitEmpty = QStringLiteral("菜名单位不能为空");
inline const QString duplicate = QStringLiteral("该菜名已存在，不能重复添加!");
inline const QString added = QStringLiteral("菜名添加成功");
inline const QString confirmDelete = QStringLiteral("真要删除当前记录吗？");
inline const QString rowGone = QStringLiteral("记录不存在，可能已经被删除");
inline const QString noRight = QStringLiteral("您无权修改菜名资料");
inline const QString priceBox = QStringLiteral("单价");
inline const QString stockBox = QStringLiteral("库存量");
inline const QString changedElsewhere = QStringLiteral("该记录已被其他用户修改，请重新查询后再修改");
}

class ProductCatalogue
{
public:
    enum class AddOutcome { Added, Refused, Duplicate };
    struct [[nodiscard]] AddResult {
        AddOutcome outcome = AddOutcome::Refused;
        QString message; // the text to show
        qint64 id = 0; // the new row
    };

    ProductCatalogue(const QSqlDatabase &db, bool administrator);

    bool isAdministrator() const { return m_admin; }

    // Name empty, unit empty, a price that is no number or beyond what the column keeps,
    // name already stored (letter case ignored), else added. Only an empty name is refused:
    // blanks pass and are stored as typed; an empty price stores none. The check and
    // the insert are one transaction, so two PCs cannot add one name twice.
    AddResult add(const NewDish &dish);

    // Writes one cell of a dish, if the row still holds `original` there (another PC may
    // have changed it since it was shown). Price and stock must be numbers their column
    // keeps, or empty.
    Status update(qint64 id, const QString &field, const QString &text, const QVariant &original);

    // One cell of a dish as stored (a price typed "12.50" reads 12.5); an invalid value when
    // the dish is gone, nothing when it cannot be read. `field` is one of gridFields().
    std::optional<QVariant> storedValue(qint64 id, const QString &field) const;

    // Deletes one dish by id; "记录不存在，可能已经被删除" when it is gone.
    Status remove(qint64 id);

    // The columns the catalogue shows, in order (id first).
    static const QStringList &gridFields();

private:
    QSqlDatabase m_db;
    bool m_admin;
};
