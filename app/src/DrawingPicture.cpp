// The whole drawing as one picture: PNG or SVG, written beside its file and renamed into place, and
// refused when it would not fit in memory or its file is no regular file.
#include "app/DrawingPicture.h"
#include "ElementRendererParts.h"
#include "app/ElementPainter.h"

#include <QBuffer>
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
#include <cstdio>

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

// Why `file` cannot take a picture, or an empty text. A save renames a new file into place: a pipe or
// device there would be replaced by a regular file, not written.
QString TargetRefusal(const QString& file, const TextSource& text) {
    const QFileInfo target(file);
    if (!target.exists() || target.isFile()) return {};
    if (target.isDir()) return Text(text, DrawingTexts::TargetIsFolder, "it is a folder");
    return Text(text, DrawingTexts::TargetNotRegular, "it is a pipe, device or socket, not a regular file");
}

// Opens a picture's file beside its place. Unbuffered: a write that fails does so at once, with the
// system's reason, not later in a flush whose failure the commit does not see.
bool OpenWhole(QSaveFile& out) {
    return out.open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

// Writes `bytes` and renames the file into place. A write cut short (a disk running full) carries no
// reason: the rest is written again, and that write fails with the system's.
bool WriteAndCommit(QSaveFile& out, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const qint64 written = out.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0) return false;
        done += written;
    }
    return out.commit();
}

// The SVG with what XML 1.0 cannot carry (C0 controls but tab, line feed and carriage return;
// U+FFFE, U+FFFF; surrogates) written as names are shown ("\x01", "\ufffe"): the generator writes
// texts and the title as they are, and one such character makes the whole file unreadable. The
// generator's UTF-8 has these only as themselves, so bytes are enough.
QByteArray WellFormedSvg(const QByteArray& svg) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(svg.constData());
    const qsizetype size = svg.size();
    // How many bytes at `i` form a character to replace, or 0.
    auto forbidden = [&](qsizetype i) -> int {
        const unsigned char b = bytes[i];
        if (b < 0x20) return b == '\t' || b == '\n' || b == '\r' ? 0 : 1;
        if (b == 0xEF && i + 2 < size && bytes[i + 1] == 0xBF && bytes[i + 2] >= 0xBE) return 3;
        if (b == 0xED && i + 2 < size && bytes[i + 1] >= 0xA0) return 3; // a surrogate
        return 0;
    };
    qsizetype first = 0;
    while (first < size && !forbidden(first))
        ++first;
    if (first == size) return svg;
    QByteArray out = svg.left(first);
    out.reserve(size + 64);
    char code[8];
    for (qsizetype i = first; i < size; ++i) {
        const int length = forbidden(i);
        if (length == 0) {
            out += char(bytes[i]);
        } else if (length == 1) {
            std::snprintf(code, sizeof code, "\\x%02x", bytes[i]);
            out += code;
        } else if (bytes[i] == 0xEF) {
            out += bytes[i + 2] == 0xBE ? "\\ufffe" : "\\uffff";
            i += 2;
        } else {
            out += "\xEF\xBF\xBD"; // U+FFFD, as the .xlsx writer has an unpaired surrogate
            i += 2;
        }
    }
    return out;
}
} // namespace

bool DrawingPicture::SavePng(const QString& file, QString* error, const TextSource& text) {
    if (QString refusal = TargetRefusal(file, text); !refusal.isEmpty())
        return CannotWrite(file, refusal, error, text);
    // The picture first: a refused one leaves the file untouched.
    const QImage image = Image(error, text);
    if (image.isNull()) return false;
    QSaveFile out(file);
    if (!OpenWhole(out)) return CannotWrite(file, out.errorString(), error, text);
    QByteArray png;
    QBuffer encoded(&png);
    encoded.open(QIODevice::WriteOnly);
    QImageWriter writer(&encoded, "png");
    if (!writer.write(image)) return CannotWrite(file, writer.errorString(), error, text);
    if (!WriteAndCommit(out, png)) return CannotWrite(file, out.errorString(), error, text);
    return true;
}

bool DrawingPicture::SaveSvg(const QString& file, QString* error, const TextSource& text) {
    if (QString refusal = TargetRefusal(file, text); !refusal.isEmpty())
        return CannotWrite(file, refusal, error, text);
    QSaveFile out(file);
    if (!OpenWhole(out)) return CannotWrite(file, out.errorString(), error, text);
    // The generator does not report a failed write: it writes into memory, and the file is written
    // and checked here.
    QBuffer drawn;
    drawn.open(QIODevice::WriteOnly);
    const QSize pixels = Pixels().expandedTo(QSize(1, 1));
    QSvgGenerator generator;
    generator.setOutputDevice(&drawn);
    generator.setSize(pixels);
    generator.setViewBox(QRect(QPoint(0, 0), pixels));
    generator.setResolution(TextDpi());
    generator.setTitle(QFileInfo(file).completeBaseName());
    QPainter painter;
    if (!painter.begin(&generator)) return CannotWrite(file, drawn.errorString(), error, text);
    painter_.Paint(painter, QRect(QPoint(0, 0), pixels), 1.0, false);
    painter.end();
    const QByteArray svg = WellFormedSvg(drawn.data());
    if (!WriteAndCommit(out, svg)) return CannotWrite(file, out.errorString(), error, text);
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
