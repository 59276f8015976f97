/*
 * Fills four labels with a title, picture, note and key list, then places the window next to a
 * target widget and paints its own gradient and border. The labels are also the storage: the
 * getters read back what setContent() put into them. Content goes in before showUnder(), because
 * the position depends on the size the content gives the window.
 */
#include "controls/HintPopup.h"

#include <QGridLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScreen>

namespace {

const QColor Border(118, 118, 118);
const QColor Top(255, 255, 255);
const QColor Bottom(201, 217, 239);
const QColor Text(76, 76, 76);

} // namespace

HintPopup::HintPopup(QWidget *parent)
    : QFrame(parent, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus),
      m_title(new QLabel(this)), m_picture(new QLabel(this)), m_note(new QLabel(this)),
      m_keys(new QLabel(this))
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);

    QFont bold = font();
    bold.setBold(true);
    m_title->setFont(bold);
    m_note->setWordWrap(true);
    m_picture->setFixedSize(PictureSize, PictureSize);
    QPalette text = palette();
    text.setColor(QPalette::WindowText, Text);
    m_title->setPalette(text);
    m_note->setPalette(text);
    m_keys->setPalette(text);
    m_keys->hide();

    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(8, 6, 10, 8);
    layout->setHorizontalSpacing(8);
    layout->setVerticalSpacing(6);
    layout->addWidget(m_title, 0, 0, 1, 2);
    layout->addWidget(m_picture, 1, 0, Qt::AlignTop);
    layout->addWidget(m_note, 1, 1, Qt::AlignTop | Qt::AlignLeft);
    layout->addWidget(m_keys, 2, 1, Qt::AlignTop | Qt::AlignLeft);
    // The layout holds the window at its size hint, so it grows and shrinks with the labels and
    // cannot be resized otherwise.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void HintPopup::setContent(const QString &title, const QString &note, const QIcon &icon,
                           const QString &keys)
{
    m_title->setText(title);
    m_note->setText(note);
    // An empty label is hidden, not just blank, so that the layout gives it no room.
    m_note->setVisible(!note.isEmpty());
    m_keys->setText(keys);
    m_keys->setVisible(!keys.isEmpty());
    // One line up to NoteWidth, wrapped beyond it.
    m_note->setFixedWidth(qMin(NoteWidth, m_note->fontMetrics().horizontalAdvance(note) + 4));
    // A null icon, or one that yields no pixmap, leaves the label without a picture, which is also
    // what hasPicture() tests.
    const QPixmap pixmap = icon.isNull() ? QPixmap() : icon.pixmap(PictureSize, PictureSize);
    m_picture->setPixmap(pixmap);
    m_picture->setVisible(!pixmap.isNull());
    adjustSize();
}

QString HintPopup::title() const
{
    return m_title->text();
}

QString HintPopup::note() const
{
    return m_note->text();
}

QString HintPopup::keys() const
{
    return m_keys->text();
}

bool HintPopup::hasPicture() const
{
    return !m_picture->pixmap().isNull();
}

void HintPopup::showUnder(QWidget *target)
{
    // width() and height() are used below before the window is shown, so the size has to be
    // settled first.
    adjustSize();
    QPoint pos = target->mapToGlobal(QPoint(0, target->height() + 2));
    if (const QScreen *screen = target->screen()) {
        const QRect area = screen->availableGeometry();
        // Shifts the hint left when it would run past the right edge: with an area from 0 to 1919,
        // a width of 300 and x = 1800, it lands at 1619. The inner qMax keeps the upper bound from
        // falling below the lower one when the hint is wider than the screen; it then starts at
        // the left edge.
        pos.setX(qBound(area.left(), pos.x(), qMax(area.left(), area.right() - width())));
        // With no room below, the hint goes above the target with the same gap of 2.
        if (pos.y() + height() > area.bottom())
            pos.setY(target->mapToGlobal(QPoint(0, 0)).y() - height() - 2);
    }
    move(pos);
    show();
    raise();
}

void HintPopup::paintEvent(QPaintEvent *event)
{
    Q_UNUSED(event);
    QPainter painter(this);
    QLinearGradient gradient(0, 0, 0, height());
    gradient.setColorAt(0, Top);
    gradient.setColorAt(1, Bottom);
    painter.fillRect(rect(), gradient);
    painter.setPen(Border);
    // A one-pixel outline reaches one pixel beyond the rectangle's width and height, so without
    // the -1 the right and bottom lines would fall outside the window.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
