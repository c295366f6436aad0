/*
 * Numbers names from 1 in the order of their first adding and hands out icons in rotation. index_
 * leads from the folded name to the number, while names_ and icons_ are read at number - 1, so the
 * three have to grow together. Unknown names and numbers are answered with 0 or an empty string.
 */
#include "model/NameMapping.h"

#include "model/ApplicationInfo.h"
#include "model/ModelError.h"
#include "model/ProgramTexts.h"
#include "model/ReasonTexts.h"
#include "model/StringHelpers.h"

NameMapping::NameMapping(const char* traceName, IconCountGetter iconCountGetter)
    : trace_(traceName), iconCount_(iconCountGetter) {}

int16_t NameMapping::iconCount() const {
    // Without a usable count from the string table every name gets icon 1.
    int16_t count = TheApplicationInfo ? (TheApplicationInfo.get()->*iconCount_)() : int16_t(1);
    return count < 1 ? int16_t(1) : count;
}

int16_t NameMapping::add(const QString& name) {
    QString key = FoldKey(name);
    auto found = index_.constFind(key);
    if (found != index_.constEnd()) {
        // Tells whether the latest add created a number. For a known name the first spelling
        // stays.
        newFlag_ = false;
        return found.value();
    }
    // Numbers are int16_t, and 32767 is the highest they can hold.
    if (names_.size() >= 32767) throw ModelError(ResString(ReasonText::TooManyNames).arg(name));
    newFlag_ = true;
    auto number = static_cast<int16_t>(names_.size() + 1);
    index_.insert(key, number);
    names_.append(name);
    icons_.append(nextIcon_);
    // With three icons the sequence runs 1, 2, 3, 1.
    nextIcon_ = static_cast<int16_t>(nextIcon_ % iconCount() + 1);
    return number;
}

QString NameMapping::name(int16_t number) const {
    return number >= 1 && number <= count() ? names_.at(number - 1) : QString();
}

int16_t NameMapping::icon(int16_t number) const {
    return number >= 1 && number <= count() ? icons_.at(number - 1) : int16_t(0);
}

void NameMapping::letIcon(int16_t number, int16_t icon) {
    if (number >= 1 && number <= count()) icons_[number - 1] = icon;
}

int16_t NameMapping::number(const QString& name) const {
    return index_.value(FoldKey(name), 0);
}

void NameMapping::compact() {
    names_.squeeze();
    icons_.squeeze();
    index_.squeeze();
}
