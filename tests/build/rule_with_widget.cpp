// A rule of orders that reaches for a widget and uses it: its library can give it none,
// neither by the plain name nor by the module's folder in Qt's own include folder.
#include "orders/OrderNumbering.h"

#ifdef BY_MODULE_FOLDER
#include <QtWidgets/QWidget>
#else
#include <QWidget>
#endif

void showAWindowFromARule()
{
    QWidget window;
    window.show();
}
