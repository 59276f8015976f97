#pragma once

#include <QFrame>
#include <QIcon>
#include <QString>

class QLabel;

// The office-style hint window: a bold title over the picture and the note, and under them the
// keys that do the same, on a pale blue gradient with a thin border. It never takes the focus.
class HintPopup : public QFrame
{
    Q_OBJECT

public:
    explicit HintPopup(QWidget *parent = nullptr);

    void setContent(const QString &title, const QString &note, const QIcon &icon,
                    const QString &keys = QString());
    QString title() const;
    QString note() const;
    QString keys() const;
    bool hasPicture() const;

    // Shows the hint under the target widget, kept on the target's screen.
    void showUnder(QWidget *target);

    static constexpr int PictureSize = 32;
    static constexpr int NoteWidth = 240;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QLabel *m_title;
    QLabel *m_picture;
    QLabel *m_note;
    QLabel *m_keys;
};
