#pragma once

#include "model/TraceToken.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <cstdint>

class ApplicationInfo;

/// Shared code of the name-number-icon mappings: names are numbered 1, 2, ... in order of first
/// addition (without regard to case; the form first added is kept) and get icon numbers that
/// cycle through the icon count of their family.
class NameMapping {
  public:
    using IconCountGetter = int16_t (ApplicationInfo::*)() const;

  protected:
    NameMapping(const char* traceName, IconCountGetter iconCountGetter);

    /// The number of a name, adding it when new; more than 32767 names fail with a `ModelError`.
    int16_t add(const QString& name);
    /// "" outside 1..count.
    QString name(int16_t number) const;
    /// 0 outside 1..count.
    int16_t icon(int16_t number) const;
    /// Ignored outside 1..count.
    void letIcon(int16_t number, int16_t icon);
    /// 0 for a name never added.
    int16_t number(const QString& name) const;
    int16_t count() const { return static_cast<int16_t>(names_.size()); }
    bool isNew() const { return newFlag_; }
    void compact();

  private:
    int16_t iconCount() const;

    TraceToken trace_;
    IconCountGetter iconCount_;
    QHash<QString, int16_t> index_;
    QStringList names_;
    QVector<int16_t> icons_;
    int16_t nextIcon_ = 1;
    bool newFlag_ = false;
};
