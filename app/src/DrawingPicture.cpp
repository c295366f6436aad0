// The whole drawing as one picture: PNG or SVG, written beside its file and renamed into place, and
// refused when it would not fit in memory.
#include "app/DrawingPicture.h"
#include "ElementRendererParts.h"
#include "app/ElementPainter.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageWriter>
#include <QPainter>
#include <QSaveFile>
#include <QScreen>
#include <QStringList>
#include <QSvgGenerator>
#include <algorithm>
#include <cmath>

namespace {
using renderer_parts::kT;
using renderer_parts::Text;

// The dots per inch text is measured at; pictures are made at the same, so captions fit their boxes.
int TextDpi() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInch() : 96.0;
    return dpi > 0 ? static_cast<int>(std::lround(dpi)) : 96;
}

// "|1", "|2", ... of a text replaced in one pass, so a value holding "|2" stays as it is.
QString Fill(const QString& pattern, const QStringList& values) {
    QString out;
    out.reserve(pattern.size() + 32);
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == u'|' && i + 1 < pattern.size() && pattern[i + 1].isDigit()) {
            const int n = pattern[i + 1].digitValue();
            if (n >= 1 && n <= values.size()) {
                out += values[n - 1];
                ++i;
                continue;
            }
        }
        out += pattern[i];
    }
    return out;
}
} // namespace

QSize DrawingPicture::Pixels() const {
    return {static_cast<int>(std::min(std::ceil(model_.Pic.Width / kT), double(INT32_MAX / 2))),
            static_cast<int>(std::min(std::ceil(model_.Pic.Height / kT), double(INT32_MAX / 2)))};
}

QString DrawingPicture::Refusal(QSize pixels, const TextSource& text) {
    if (pixels.width() <= MaxSide && pixels.height() <= MaxSide &&
        qint64(pixels.width()) * pixels.height() <= MaxPixels)
        return {};
    return Fill(Text(text, DrawingTexts::TooLarge,
                     "The drawing is |1 x |2 pixels, too large for one picture (at most |3 pixels on a side "
                     "and |4 million pixels). It can be saved as SVG."),
                {QString::number(pixels.width()), QString::number(pixels.height()), QString::number(MaxSide),
                 QString::number(MaxPixels / 1000000)});
}

QImage DrawingPicture::Image(QString* error, const TextSource& text) {
    const QSize pixels = Pixels().expandedTo(QSize(1, 1));
    if (QString refusal = Refusal(pixels, text); !refusal.isEmpty()) {
        if (error) *error = refusal;
        return {};
    }
    QImage image(pixels, QImage::Format_RGB32);
    if (image.isNull()) {
        if (error)
            *error = Fill(Text(text, DrawingTexts::NoMemory,
                               "There is not enough memory for a picture of |1 x |2 pixels."),
                          {QString::number(pixels.width()), QString::number(pixels.height())});
        return {};
    }
    const int dotsPerMeter = static_cast<int>(std::lround(TextDpi() / 0.0254));
    image.setDotsPerMeterX(dotsPerMeter);
    image.setDotsPerMeterY(dotsPerMeter);
    QPainter painter(&image);
    painter_.Paint(painter, image.rect(), 1.0, false);
    painter.end();
    return image;
}

bool DrawingPicture::Save(const QString& file, QString* error, const TextSource& text) {
    const bool svg = QFileInfo(file).suffix().compare(QLatin1String("svg"), Qt::CaseInsensitive) == 0;
    return svg ? SaveSvg(file, error, text) : SavePng(file, error, text);
}

namespace {
bool CannotWrite(const QString& file, const QString& reason, QString* error, const TextSource& text) {
    if (error)
        *error =
            Fill(Text(text, DrawingTexts::CannotWrite, "The file |1 cannot be written: |2"), {file, reason});
    return false;
}
} // namespace

bool DrawingPicture::SavePng(const QString& file, QString* error, const TextSource& text) {
    // The picture first: a refused one leaves the file untouched.
    const QImage image = Image(error, text);
    if (image.isNull()) return false;
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return CannotWrite(file, out.errorString(), error, text);
    QImageWriter writer(&out, "png");
    if (!writer.write(image)) return CannotWrite(file, writer.errorString(), error, text);
    if (!out.commit()) return CannotWrite(file, out.errorString(), error, text);
    return true;
}

bool DrawingPicture::SaveSvg(const QString& file, QString* error, const TextSource& text) {
    QSaveFile out(file);
    if (!out.open(QIODevice::WriteOnly)) return CannotWrite(file, out.errorString(), error, text);
    const QSize pixels = Pixels().expandedTo(QSize(1, 1));
    QSvgGenerator generator;
    generator.setOutputDevice(&out);
    generator.setSize(pixels);
    generator.setViewBox(QRect(QPoint(0, 0), pixels));
    generator.setResolution(TextDpi());
    generator.setTitle(QFileInfo(file).completeBaseName());
    QPainter painter;
    if (!painter.begin(&generator)) return CannotWrite(file, out.errorString(), error, text);
    painter_.Paint(painter, QRect(QPoint(0, 0), pixels), 1.0, false);
    painter.end();
    if (!out.commit()) return CannotWrite(file, out.errorString(), error, text);
    return true;
}

QString DrawingPicture::ProposedFileName(const QString& title, const QString& suffix) {
    QString name;
    for (QChar c : title.trimmed())
        name += c.unicode() < 32 || QStringView(u"<>:\"/\\|?*").contains(c) ? QChar(u'_') : c;
    // A name that is all dots would name a folder.
    if (name.isEmpty() || name.count(u'.') == name.size()) name = QStringLiteral("drawing");
    return name + u'.' + suffix;
}
