#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <functional>

class ElementModel;
class ElementPainter;

/// A program text by id (the language offset applied), for messages that a person reads.
using TextSource = std::function<QString(int id)>;

/// Texts of the drawing's save command: German at the id, English at id + 10000.
namespace DrawingTexts {
constexpr int SaveCommand = 7100; ///< the view's File menu item
constexpr int SaveTitle = 7101;   ///< the file dialog's title
constexpr int PngFilter = 7102;   ///< file dialog filter for PNG pictures
constexpr int SvgFilter = 7103;   ///< file dialog filter for SVG drawings
constexpr int TooLarge = 7104; ///< |1 x |2 the drawing's pixels, |3 the largest side, |4 millions of pixels
constexpr int CannotWrite = 7105; ///< |1 the file, |2 the system's reason
constexpr int NoMemory = 7106;    ///< |1 x |2 the drawing's pixels
constexpr int DefaultName = 7107; ///< the file name proposed for a view without a title
constexpr int Saved = 7750;       ///< the status line after a save, %1 the file
constexpr int TargetIsFolder = 7540;   ///< why a folder cannot be the picture's file
constexpr int TargetNotRegular = 7541; ///< why a pipe, device or socket cannot be the picture's file
} // namespace DrawingTexts

/// The whole drawing as one picture at 100 %, whatever the screen's zoom: PNG or SVG, written
/// beside its file and renamed into place, and refused when it would not fit in memory.
class DrawingPicture {
  public:
    /// A PNG picture of the whole drawing has at most this many pixels on a side and in all.
    static constexpr int MaxSide = 32767;
    static constexpr qint64 MaxPixels = qint64(1) << 26;

    DrawingPicture(const ElementModel& model, ElementPainter& painter) : model_(model), painter_(painter) {}

    /// The drawing's size in pixels at 100 %.
    QSize Pixels() const;
    /// Why a PNG of `pixels` cannot be made, or an empty text when it can.
    static QString Refusal(QSize pixels, const TextSource& text = {});
    /// The whole drawing; a null image with `error` set when it is too large or memory runs out.
    QImage Image(QString* error = nullptr, const TextSource& text = {});
    /// Writes the whole drawing into `file`: SVG when its name ends in ".svg", else PNG. The file is
    /// written beside its place and renamed into it, so a failed or killed save leaves the old file
    /// as it was. False with `error` (in the program's language when `text` is given, else in
    /// English) when the drawing is too large for a PNG or the file cannot be written; a target that
    /// is a folder, pipe, device or socket is refused, as renaming would replace it. Every write and
    /// the final flush are checked, and the reason names the system's (a full disk, no rights). An
    /// SVG is well-formed XML whatever the names: characters XML cannot carry are written as names
    /// are shown ("\x01", "\ufffe").
    bool Save(const QString& file, QString* error = nullptr, const TextSource& text = {});
    /// The same as a PNG or an SVG whatever the file's name. An SVG has no size limit.
    bool SavePng(const QString& file, QString* error = nullptr, const TextSource& text = {});
    bool SaveSvg(const QString& file, QString* error = nullptr, const TextSource& text = {});
    /// A file name for a view titled `title`, with `suffix`: characters that cannot stand in a
    /// file name become "_".
    static QString ProposedFileName(const QString& title, const QString& suffix);

  private:
    const ElementModel& model_;
    ElementPainter& painter_;
};
