#pragma once
// The call-content window: one call with its number, time and note; saves the note,
// plays the recording, deletes the call with its recording, and opens the caller's
// customer. It keeps the call it loaded and acts on that row only.

#include "core/OpenedRow.h"
#include "ui/core/FormSkin.h"

class QLineEdit;
class QPushButton;

namespace callerid
{
class CaptionButton;
class RecordingPlayerPanel;
}

class frmComeing : public SkinnedWindow
{
    Q_OBJECT
public:
    explicit frmComeing(QWidget *parent = nullptr);

    // The row id of the call shown; 0 when the load found none.
    qint64 callId() const { return m_callId; }

    QLabel *Label1;
    QLineEdit *Text2;
    QPushButton *Command1; // "→"
    QLabel *Label2;
    QLabel *Label4;
    QLabel *Label52;
    QLineEdit *Text1;
    callerid::RecordingPlayerPanel *WindowsMediaPlayer1;
    QLabel *Label5;
    callerid::CaptionButton *image1; // "保存"
    callerid::CaptionButton *image2; // "删除"
    callerid::CaptionButton *image3; // "关闭"

    void saveNote();
    void deleteCall();
    void openCustomer();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void load();
    qint64 m_callId = 0;
    OpenedRow m_row; // the note is saved only over a call that was read
};
