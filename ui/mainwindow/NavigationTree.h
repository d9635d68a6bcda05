#pragma once
// The main window's navigation tree: its nodes under one root, the customer categories
// among them, and what a click on a leaf does, named by the leaf's text. A node's key is
// its text and keys are unique: a node whose key the tree already holds is not added, so
// a category named like a later fixed node takes that node's place (and its action).

#include <QList>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace NavigationTree
{
struct Node {
    QString key; // also the text
    QString parent; // "" for the root
    int picture = 0; // 1-based index into the tree's pictures
};

// The nodes in the order they are added, with the category texts in table order; the
// sales-analysis group only with the report right. Nodes refused for a key already held
// (and category rows without text) are left out.
QList<Node> nodes(const QStringList &categories, bool reportRight);

enum class Action {
    OpenWindow, // an add window, opened with nothing passed
    CustomerList, // every customer of the scope
    Undelivered, // the list commands of the same name
    Delivered,
    Interactions,
    Services,
    Redemptions, // the points redemption list
    Analysis, // an analysis window, for the report right only
    Category, // the customers of the category named by the leaf
};
struct LeafAction {
    Action action = Action::Category;
    QString window; // the window that OpenWindow and Analysis open
};
// What a click on a leaf of this text does (compared exactly).
LeafAction actionFor(const QString &leafText);

// The tree's 20 pictures, 18 × 19 pixels; picture(1) is the first.
QPixmap picture(int index);
constexpr int kPictureCount = 20;
}
