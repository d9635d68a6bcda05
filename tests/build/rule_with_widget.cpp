// A rule of orders that reaches for a widget: its library cannot give it one.
#include "orders/OrderNumbering.h"

#include <QWidget>

QWidget *aWindowInARule()
{
    return nullptr;
}
