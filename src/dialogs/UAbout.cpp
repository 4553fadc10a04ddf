/*
 * Builds the program's about dialog. The constructor sets up the generated form, paints the
 * program picture into Image1 and turns two labels into clickable links. Label5 opens the address
 * held in its own tooltip. Label7 opens a mail message to the maker's address with a fixed
 * subject. Each show that the program asks for centres the dialog on the main form.
 */
#include "UAbout.h"
#include "ui_TAbout.h"

#include "DialogSupport.h"
#include "URessources.h"

#include <QPainter>
#include <QPainterPath>
#include <QShowEvent>
#include <QUrl>

#include <cmath>

TAbout *About = nullptr;

static const QString MakerMail = QStringLiteral("zolvane@zolvane.org");

// The program's picture: a sound wave on a rounded tile.
static QPixmap ProgramPicture(int side)
{
    QPixmap picture(side, side);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient tile(0, 0, 0, side);
    tile.setColorAt(0, QColor(40, 90, 170));
    tile.setColorAt(1, QColor(15, 40, 95));
    painter.setBrush(tile);
    painter.setPen(Qt::NoPen);
    painter.drawRoundedRect(QRectF(2, 2, side - 4, side - 4), side / 6.0, side / 6.0);
    QPainterPath wave;
    for (int x = 8; x <= side - 8; ++x) {
        // t runs from 0 at x = 8 to 1 at x = side - 8. For side 96 that covers 80 pixel steps.
        const double t = double(x - 8) / (side - 16);
        // Three full sine periods (6π) under a half-sine envelope, so the wave starts and ends on
        // the centre line. Its height peaks at side/4, which is 24 pixels for side 96.
        const double y = side / 2.0 + std::sin(t * 6 * M_PI) * (side / 4.0) * std::sin(t * M_PI);
        // The first point opens the path, and each later point joins it.
        if (x == 8)
            wave.moveTo(x, y);
        else
            wave.lineTo(x, y);
    }
    painter.setPen(QPen(QColor(250, 200, 60), side / 24.0, Qt::SolidLine, Qt::RoundCap));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(wave);
    return picture;
}

TAbout::TAbout(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TAbout>())
{
    setObjectName(QStringLiteral("About"));
    ui->setupUi(this);
    ui->Image1->setPixmap(ProgramPicture(96));
    MakeLinkLabel(ui->Label5, [this] { Label5Click(); });
    MakeLinkLabel(ui->Label7, [this] { Label7Click(); });
}

TAbout::~TAbout() = default;

void TAbout::showEvent(QShowEvent *event)
{
    // A spontaneous show, sent by the window system, keeps the window where it is.
    if (!event->spontaneous())
        CentreOnMainForm(this);
    QDialog::showEvent(event);
}

void TAbout::Label5Click()
{
    OpenAddress(QUrl(ui->Label5->toolTip()));
}

void TAbout::Label7Click()
{
    OpenAddress(QUrl(QStringLiteral("mailto:") + MakerMail + QStringLiteral("?subject=Zolvane")));
}
