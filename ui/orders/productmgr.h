#pragma once
// The dish catalogue "产品管理": every dish in a grid, adding a dish with its checks,
// searching by name, code or price, and, for administrators (right `per`, decided
// when the window loads), changing cells in place and deleting dishes.

#include "OrderLineEditor.h"
#include "orders/ProductCatalogue.h"

#include "ui/core/FormSkin.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVariantList>
#include <memory>

struct DishQuery;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTableView;

// The catalogue's rows (read whole: the catalogue is small and no statement stays open),
// with cells an administrator may change in place through ProductCatalogue.
class ProductGridModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit ProductGridModel(QObject *parent = nullptr);

    // Reads the rows of the query; false (rows emptied) when it cannot run.
    bool load(const DishQuery &query);
    void setCatalogue(ProductCatalogue *catalogue) { m_catalogue = catalogue; }

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;

    QVariant value(int row, int column) const;
    qint64 idAt(int row) const;

signals:
    // A change in place that was not stored, with the reason to show.
    void editRefused(const QString &message);

private:
    ProductCatalogue *m_catalogue = nullptr;
    QList<QVariantList> m_rows;
};

class productmgr : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit productmgr(QWidget *parent = nullptr);
    ~productmgr() override;

    QLineEdit *productNO;
    QLineEdit *product;
    QLineEdit *productPrice;
    QLineEdit *ProductDw;
    QComboBox *department;
    QPushButton *command3; // 新建
    QTableView *DataGrid1;
    QPushButton *command2; // 选择
    QPushButton *command1; // 删除
    QPushButton *command4; // 关闭

    // Binds the grid to the whole catalogue.
    void DataGridFresh();
    void bind(const DishQuery &query);

    ProductGridModel *rows() const { return m_model; }
    bool isAdministrator() const { return m_catalogue->isAdministrator(); }

    // Opens the catalogue (or brings the open one forward) to pick a dish into `lines`;
    // from then on its picks go there alone.
    static productmgr *openFor(OrderLineEditor *lines);

    void addClicked();
    void deleteClicked();
    void pickClicked();
    void searchByName();
    void searchByCode();
    void searchByPrice();

signals:
    // 选择 on a dish in stock: the dish for the order window that asked.
    void dishPicked(const PickedDish &dish);

private:
    void fitNumberColumns();
    int columnsRoom() const;

    std::unique_ptr<ProductCatalogue> m_catalogue;
    ProductGridModel *m_model;
};
