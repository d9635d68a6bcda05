#include "DesktopSetup.h"

#include "DoubleClickGuard.h"
#include "FormSkin.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLibraryInfo>
#include <QLocale>
#include <QPalette>
#include <QScreen>
#include <QTranslator>

namespace
{

bool g_installed = false;
bool g_translated = false;

// A drop-down list opens as wide as its longest entry, however narrow its box (the
// delivery-time phrases stand in a box of 57 pixels). Qt sizes the pop-up of an editable
// list to the box alone, so the pop-up is widened as it is shown.
class PopupWidener : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType() && watched->inherits("QComboBoxPrivateContainer"))
            widen(static_cast<QWidget *>(watched));
        return false;
    }

private:
    static void widen(QWidget *popup)
    {
        auto *combo = qobject_cast<QComboBox *>(popup->parentWidget());
        if (!combo)
            return;
        // The pop-up's layout is in place when it is shown: its list's inner width is known.
        const int missing = FormSkin::widestEntry(combo) - combo->view()->viewport()->width();
        if (missing <= 0)
            return;
        QRect g = popup->geometry();
        g.setWidth(g.width() + missing);
        if (const QScreen *screen = combo->screen()) {
            const QRect avail = screen->availableGeometry();
            if (g.right() > avail.right())
                g.moveRight(avail.right());
            if (g.left() < avail.left())
                g.moveLeft(avail.left());
        }
        popup->setGeometry(g);
    }
};

}

namespace DesktopSetup
{

void install()
{
    if (g_installed || !qApp)
        return;
    g_installed = true;

    // Dates read 2026/12/14 and numbers use the Chinese conventions, whatever the
    // system's locale; stored values stay ISO.
    const QLocale chinese(QLocale::Chinese, QLocale::China);
    QLocale::setDefault(chinese);

    auto *qtTexts = new QTranslator(qApp);
    if (qtTexts->load(chinese, QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        QCoreApplication::installTranslator(qtTexts);
        g_translated = true;
    } else {
        delete qtTexts;
    }

    if (auto *gui = qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setFont(FormSkin::designFont());
        QPalette palette = QApplication::palette();
        for (const QPalette::ColorGroup group : { QPalette::Active, QPalette::Inactive }) {
            palette.setColor(group, QPalette::Highlight, FormSkin::highlightColour());
            palette.setColor(group, QPalette::HighlightedText, Qt::white);
        }
        QApplication::setPalette(palette);
        gui->installEventFilter(new PopupWidener(gui));
        DoubleClickGuard::install();
    }
}

bool translationsLoaded()
{
    return g_translated;
}

}
