#include "app/SplashScreen.h"
#include "ui_SplashScreen.h"

#include "common/Layouts.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QSvgRenderer>
#include <QTimer>

namespace {

constexpr int FadeAfterMs = 5000;

QPixmap renderPicture(const QSize &size, qreal devicePixelRatio)
{
    QPixmap pixmap(size * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::white);
    QSvgRenderer renderer(QStringLiteral(":/app/images/splash.svg"));
    QPainter painter(&pixmap);
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    return pixmap;
}

void setPixelFont(QLabel *label, int pixelSize)
{
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    label->setFont(font);
}

// Platforms without per-window opacity (the offscreen one of automated runs) warn at each of the
// 256 steps of the fade; the fade then simply ends with the window closed.
QtMessageHandler s_previousHandler = nullptr;

void dropOpacityWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.contains(u"does not support setting window opacity"))
        return;
    if (s_previousHandler)
        s_previousHandler(type, context, message);
}

} // namespace

SplashScreen::SplashScreen(QWidget *owner)
    : QDialog(owner, Qt::Dialog | Qt::FramelessWindowHint), ui(new Ui::SplashScreen)
{
    ui->setupUi(this);

    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    setPalette(pal);
    setAutoFillBackground(true);

    // The layout gives each line of text at least the width it has in Tahoma, more where the
    // substitute font needs it.
    setPixelFont(ui->subsystemLabel, 19);
    setPixelFont(ui->nameLabel, 27);
    setPixelFont(ui->developersLabel, 13);
    setPixelFont(ui->developersDepartmentLabel, 13);
    setPixelFont(ui->versionLabel, 13);
    setFixedSize(QSize(392, 216).expandedTo(minimumSizeHint()));
    layOutNow(this);
    ui->picture->setPixmap(renderPicture(ui->picture->size(), devicePixelRatioF()));

    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), size());
        frame.moveCenter(screen->geometry().center());
        move(frame.topLeft());
    }

    setWindowOpacity(1.0);

    fadeTimer = new QTimer(this);
    fadeTimer->setObjectName(QStringLiteral("fadeTimer"));
    fadeTimer->setInterval(FadeAfterMs);
    // A coarse timer may fire up to 5 % early, a quarter of a second off the five seconds.
    fadeTimer->setTimerType(Qt::PreciseTimer);
    connect(fadeTimer, &QTimer::timeout, this, &SplashScreen::fadeOut);
    fadeTimer->start();
}

SplashScreen::~SplashScreen() = default;

void SplashScreen::fadeOut()
{
    fadeTimer->stop();
    const QtMessageHandler previousHandler = qInstallMessageHandler(dropOpacityWarning);
    s_previousHandler = previousHandler;
    for (int v = 255; v >= 0; --v) {
        setWindowOpacity(v / 255.0);
        if (qFuzzyIsNull(windowOpacity()))
            close();
    }
    qInstallMessageHandler(previousHandler);
}

// A user who does not want to wait closes the splash at once, with a click or any key; it ends
// as the timer would end it.
void SplashScreen::keyPressEvent(QKeyEvent *event)
{
    event->accept();
    fadeOut();
}

void SplashScreen::mousePressEvent(QMouseEvent *event)
{
    event->accept();
    fadeOut();
}
