/*
 * Splits a slash-separated name with SY=, CN=, OU=, O= and C= keys into parts and joins them
 * again, either whole with keys or as a filtered selection without them. SetUserName replaces all
 * the parts at once, and the other methods read what it stored. Units are kept in reverse of their
 * order in the text, so unit 1 is the last OU= written.
 */
#include "model/AgentName.h"

#include "model/Codes.h"

QString AgentName::OrganizationalUnit(int16_t nLevel) const {
    return nLevel >= 1 && nLevel <= units_.size() ? units_.at(nLevel - 1) : QString();
}

void AgentName::SetUserName(const QString& sNewValue) {
    original_ = sNewValue;
    systemUnit_.clear();
    commonName_.clear();
    units_.clear();
    organization_.clear();
    country_.clear();

    // Each search looks only at the text after the key matched before it.
    QString s = sNewValue + u'/';
    bool found = false;
    // The slash appended to s guarantees a hit, so the last part ends like the others.
    auto upToSlash = [&s] { return s.left(s.indexOf(u'/')); };
    auto take = [&](QLatin1String key, QString& part) {
        qsizetype at = s.indexOf(key);
        // A missing key leaves s where it was, so the later keys can still be found.
        if (at < 0) return;
        found = true;
        s = s.mid(at + key.size());
        part = upToSlash();
    };
    take(QLatin1String("SY="), systemUnit_);
    take(QLatin1String("CN="), commonName_);
    const QLatin1String ou("OU=");
    qsizetype n = s.count(ou);
    if (n > 0) {
        found = true;
        units_.resize(n);
        // Filled from the back: "OU=Sales/OU=Europe" gives n = 2, then units_[1] = "Sales" and
        // units_[0] = "Europe".
        for (qsizetype k = n; k >= 1; --k) {
            s = s.mid(s.indexOf(ou) + ou.size());
            units_[k - 1] = upToSlash();
        }
    }
    take(QLatin1String("O="), organization_);
    take(QLatin1String("C="), country_);
    // A text without any key, such as "Clerk", counts as a common name.
    if (!found) commonName_ = sNewValue;
}

QString AgentName::UserName() const {
    QString name;
    if (!systemUnit_.isEmpty()) name += QStringLiteral("SY=") + systemUnit_ + u'/';
    if (!commonName_.isEmpty()) name += QStringLiteral("CN=") + commonName_ + u'/';
    for (qsizetype k = units_.size(); k >= 1; --k)
        name += QStringLiteral("OU=") + units_.at(k - 1) + u'/';
    if (!organization_.isEmpty()) name += QStringLiteral("O=") + organization_ + u'/';
    if (!country_.isEmpty()) name += QStringLiteral("C=") + country_ + u'/';
    if (!name.isEmpty()) name.chop(1);
    return name;
}

QString AgentName::Agent(int16_t nFilter) const {
    QString name;
    auto append = [&](int16_t bit, const QString& part) {
        if ((nFilter & bit) != 0 && !part.isEmpty()) name += part + u'/';
    };
    append(NamePartSystemUnit, systemUnit_);
    append(NamePartCommonName, commonName_);
    // A fifth or deeper unit does not appear here, though UserName writes it.
    append(NamePartOU4, OrganizationalUnit(4));
    append(NamePartOU3, OrganizationalUnit(3));
    append(NamePartOU2, OrganizationalUnit(2));
    append(NamePartOU1, OrganizationalUnit(1));
    append(NamePartOrganization, organization_);
    append(NamePartCountry, country_);
    if (!name.isEmpty()) name.chop(1);
    return name;
}
