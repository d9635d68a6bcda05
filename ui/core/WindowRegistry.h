#pragma once
// Every window exists once: opening one that is open brings it to the front without
// running its load again. The new-order windows of the caller-ID intake are the
// exception and are opened as separate instances.
//
// Each window the registry keeps (except the main window itself) becomes a transient
// child of the main window, so it stays above it (a maximised main window whose menu is
// used cannot bury it) and goes with it. Tab follows the controls' visual order, and a
// window that opens takes the keyboard focus in its first box unless it chose its own.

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
        present(w);
        return w;
    }

    // Keeps track of a window created elsewhere (the main window, hidden windows): it is
    // deleted on close, made a child of the main window and its Tab order arranged.
    void add(QWidget *window);
    // Shows a window just added: in front, active, the focus in its first box.
    void present(QWidget *window);
    // The window the others stay above; set once it is created.
    void setMainWindow(QWidget *window);
    QWidget *mainWindow() const { return m_main; }
    // Windows still open, oldest first.
    QList<QWidget *> windows() const;
    // Closes every tracked window newest first, except `keep`.
    void closeAllNewestFirst(QWidget *keep = nullptr);
    // Deletes every tracked window newest first (a window's children go with it) and
    // forgets the main window: the end of a run that opened windows of its own.
    void deleteAllNewestFirst();
    // In front and active; the focus where it was, or in the first box the first time.
    static void bringToFront(QWidget *window);

    // While one lives, the windows loaded are kept above `owner` instead of the main window
    // (a window opened from the login window, before there is a main window).
    class KeptAbove
    {
    public:
        explicit KeptAbove(QWidget *owner);
        ~KeptAbove();
        KeptAbove(const KeptAbove &) = delete;
        KeptAbove &operator=(const KeptAbove &) = delete;

    private:
        QPointer<QWidget> m_before;
    };

private:
    QList<QPointer<QWidget>> m_windows;
    QPointer<QWidget> m_main;
    QPointer<QWidget> m_owner; // of KeptAbove
};
