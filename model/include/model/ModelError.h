#pragma once

#include <QString>
#include <stdexcept>

/// A failure that reaches the caller with a number: a short or damaged file, a value outside its
/// range, or a wrong file version (`ErrWrongFileVersion`).
class ModelError : public std::runtime_error {
  public:
    /// Number used for failures that have no number of their own.
    static constexpr int General = 1;

    explicit ModelError(const QString& message, int number = General)
        : std::runtime_error(message.toStdString()), number_(number) {}

    int Number() const { return number_; }
    QString Message() const { return QString::fromStdString(what()); }

  private:
    int number_;
};
