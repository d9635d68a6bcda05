/*
 * Supplies the tree as a flat ordered list, the action behind each leaf and the small pictures.
 * The parts are tied by values alone: a node's key is the text actionFor looks up, and its picture
 * number is the index picture() takes. A fixed leaf renamed in nodes() must be renamed in the
 * action table too, or its click is taken for a category. Parents are added before their children,
 * because frmMain::BuildNavigationTree finds a parent only among the items it has already made.
 */
#include "NavigationTree.h"

#include <QColor>
#include <QHash>
#include <QPainter>
#include <QSet>

namespace NavigationTree
{

namespace
{
    const QString kRoot = QStringLiteral("澜柏客户管理系统");

    // m_nodes keeps the order of adding, which a QSet does not; m_keys only answers whether a key
    // is taken.
    class Builder
    {
    public:
        void add(const QString &key, const QString &parent, int picture)
        {
            if (key.isEmpty() || m_keys.contains(key))
                return; // the tree holds that key already
            m_keys.insert(key);
            m_nodes.append({ key, parent, picture });
        }
        QList<Node> nodes() const { return m_nodes; }

    private:
        QSet<QString> m_keys;
        QList<Node> m_nodes;
    };
}

QList<Node> nodes(const QStringList &categories, bool reportRight)
{
    Builder b;
    b.add(kRoot, {}, 2);
    b.add(QStringLiteral("客户管理"), kRoot, 13);
    b.add(QStringLiteral("新建客户"), QStringLiteral("客户管理"), 19);
    b.add(QStringLiteral("客户列表"), QStringLiteral("客户管理"), 13);
    b.add(QStringLiteral("客户分类"), QStringLiteral("客户管理"), 13);
    // A category named "配送管理" is added here first, so the fixed group of that name is dropped and
    // its three leaves hang under the category instead.
    for (const QString &category : categories)
        b.add(category, QStringLiteral("客户分类"), 13);
    b.add(QStringLiteral("配送管理"), kRoot, 11);
    b.add(QStringLiteral("新建配送记录"), QStringLiteral("配送管理"), 9);
    b.add(QStringLiteral("未配送记录"), QStringLiteral("配送管理"), 12);
    b.add(QStringLiteral("已配送记录"), QStringLiteral("配送管理"), 12);
    b.add(QStringLiteral("服务管理"), kRoot, 16);
    b.add(QStringLiteral("兑换积分"), QStringLiteral("服务管理"), 9);
    b.add(QStringLiteral("积分兑换记录"), QStringLiteral("服务管理"), 12);
    b.add(QStringLiteral("新建服务反馈"), QStringLiteral("服务管理"), 15);
    b.add(QStringLiteral("服务列表"), QStringLiteral("服务管理"), 16);
    b.add(QStringLiteral("交往管理"), kRoot, 7);
    b.add(QStringLiteral("新建交往"), QStringLiteral("交往管理"), 8);
    b.add(QStringLiteral("交往列表"), QStringLiteral("交往管理"), 7);
    // Leaving the group out only hides it; frmMain::openAnalysis tests the right again before it
    // opens a window.
    if (reportRight) {
        b.add(QStringLiteral("销售分析"), kRoot, 14);
        b.add(QStringLiteral("销售趋势分析"), QStringLiteral("销售分析"), 20);
        b.add(QStringLiteral("销售构成分析"), QStringLiteral("销售分析"), 14);
    }
    return b.nodes();
}

LeafAction actionFor(const QString &text)
{
    static const QHash<QString, LeafAction> table {
        { QStringLiteral("新建客户"), { Action::OpenWindow, QStringLiteral("frmCustAdd") } },
        { QStringLiteral("新建配送记录"), { Action::OpenWindow, QStringLiteral("SalesAdd") } },
        { QStringLiteral("兑换积分"), { Action::OpenWindow, QStringLiteral("AddChance") } },
        { QStringLiteral("新建服务反馈"), { Action::OpenWindow, QStringLiteral("ServiceAdd") } },
        { QStringLiteral("新建交往"), { Action::OpenWindow, QStringLiteral("ActionAdd") } },
        { QStringLiteral("客户列表"), { Action::CustomerList, {} } },
        { QStringLiteral("未配送记录"), { Action::Undelivered, {} } },
        { QStringLiteral("已配送记录"), { Action::Delivered, {} } },
        { QStringLiteral("交往列表"), { Action::Interactions, {} } },
        { QStringLiteral("服务列表"), { Action::Services, {} } },
        { QStringLiteral("积分兑换记录"), { Action::Redemptions, {} } },
        { QStringLiteral("销售趋势分析"), { Action::Analysis, QStringLiteral("AnalySalesQs") } },
        { QStringLiteral("销售构成分析"), { Action::Analysis, QStringLiteral("AnalySalesGc") } },
    };
    // Category texts are not in the table, so they arrive here. So does "客户分类" itself when it has
    // no children, since NodeClick then treats it as a leaf.
    return table.value(text, LeafAction { Action::Category, {} });
}

QPixmap picture(int index)
{
    // Our own small pictures: a coloured tile with a simple mark, one colour per index.
    static const QColor colours[kPictureCount] = { { 0x2E, 0x7D, 0x32 }, { 0x15, 0x65, 0xC0 }, { 0xEF, 0x6C, 0x00 },
        { 0x6A, 0x1B, 0x9A }, { 0x00, 0x83, 0x8F }, { 0xC6, 0x28, 0x28 }, { 0x8D, 0x6E, 0x63 }, { 0x55, 0x8B, 0x2F },
        { 0xF9, 0xA8, 0x25 }, { 0x45, 0x5A, 0x64 }, { 0x00, 0x89, 0x7B }, { 0xD8, 0x43, 0x15 }, { 0x1E, 0x88, 0xE5 },
        { 0x8E, 0x24, 0xAA }, { 0x43, 0xA0, 0x47 }, { 0x5E, 0x35, 0xB1 }, { 0x6D, 0x4C, 0x41 }, { 0x03, 0x9B, 0xE5 },
        { 0xE5, 0x39, 0x35 }, { 0x7C, 0xB3, 0x42 } };
    QPixmap pm(18, 19);
    pm.fill(Qt::transparent);
    // Keeps colours[index - 1] within its 20 entries: 0 or 21 gives a fully transparent picture,
    // 20 uses the last colour.
    if (index < 1 || index > kPictureCount)
        return pm;
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor c = colours[index - 1];
    p.setPen(c.darker(140));
    p.setBrush(c);
    // The tile spans 1.5 to 16.5 across and 2.5 to 17.5 down, so its centre is (9, 10), which the
    // marks are placed around.
    p.drawRoundedRect(QRectF(1.5, 2.5, 15, 15), 3, 3);
    p.setPen(QPen(Qt::white, 1.6));
    // The mark repeats every four indexes while the colour does not: 13 % 4 = 1 draws a person, 12
    // and 20 give list lines, 11 a tick.
    switch (index % 4) {
    case 0: // lines of a list
        for (int y : { 7, 10, 13 })
            p.drawLine(QPointF(5, y), QPointF(13, y));
        break;
    case 1: // a person
        p.drawEllipse(QPointF(9, 7.5), 2.2, 2.2);
        // Angles count in sixteenths of a degree, so 180 * 16 is the upper half of the ellipse:
        // the shoulders, from y 10.5 down to 14.5.
        p.drawArc(QRectF(4.5, 10.5, 9, 8), 0, 180 * 16);
        break;
    case 2: // a plus
        p.drawLine(QPointF(9, 5.5), QPointF(9, 14.5));
        p.drawLine(QPointF(4.5, 10), QPointF(13.5, 10));
        break;
    default: // a tick
        p.drawLine(QPointF(5, 10), QPointF(8, 13));
        p.drawLine(QPointF(8, 13), QPointF(13.5, 6.5));
        break;
    }
    return pm;
}

}
