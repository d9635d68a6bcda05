#pragma once
// Every window exists once: opening one that is open brings it to the front without
// running its load again. The new-order windows of the caller-ID intake are the
// exception and are opened as separate instances.

#include <QList>
#include <QPointer>
#include <QWidget>

class WindowRegistry
{
public:
    static WindowRegistry &instance();

    // The open window of class W, or nullptr.
    template <class W> W *find() const
    {
        for (const QPointer<QWidget> &w : m_windows)
            if (w && qobject_cast<W *>(w.data()))
                return static_cast<W *>(w.data());
        return nullptr;
    }

    // Loads (constructs) and shows W, or brings the open one to the front.
    template <class W, class... Args> W *open(Args &&...args)
    {
        if (W *existing = find<W>()) {
            bringToFront(existing);
            return existing;
        }
        return openNew<W>(std::forward<Args>(args)...);
    }

    // Always a new instance (the caller-ID intake's order windows).
    template <class W, class... Args> W *openNew(Args &&...args)
    {
        W *w = new W(std::forward<Args>(args)...);
        add(w);
        w->show();
        return w;
    }

    // Keeps track of a window created elsewhere (the main window, hidden windows).
    void add(QWidget *window);
    // Windows still open, oldest first.
    QList<QWidget *> windows() const;
    // Closes every tracked window newest first, except `keep`.
    void closeAllNewestFirst(QWidget *keep = nullptr);
    static void bringToFront(QWidget *window);

private:
    QList<QPointer<QWidget>> m_windows;
};
