/*
 * Generates the JSON description of a sample data directory, the same text on each run. Purchase
 * and leave cases are simulated step by step with CaseBuilder, turned into parallel text lists by
 * stepFields and wrapped into documents, some of them deliberately damaged; mail and phone book
 * come from fixed tables. The random values of a database come from one Prng in call order, so one
 * added or moved draw changes everything drawn after it in that database, but not the others,
 * which have their own seeds. sampleDescription gathers the databases and writeReadableJson lays
 * out the text.
 */
#include "SampleGenerator.h"

#include "Prng.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>

namespace kelvo::fixture {

using Json = nlohmann::ordered_json;

namespace {

// ---- Calendar: minutes since 01.01.1970 00:00, no time zone -------------------------------

namespace chr = std::chrono;

// A day beyond the end of its month runs on into the next one.
long daysFromCivil(int y, int m, int d) {
    // Counting on from the first of the month is what lets the day run over: 31 April becomes 1
    // April plus 30 days, which is 1 May.
    const chr::sys_days first(chr::year{y} / chr::month{static_cast<unsigned>(m)} / 1);
    return static_cast<long>((first + chr::days{d - 1}).time_since_epoch().count());
}

chr::year_month_day civilFromDays(long days) {
    return chr::year_month_day(chr::sys_days(chr::days(days)));
}

constexpr long kDay = 24 * 60;

// Minutes make steps easy to add and compare: 02.01.1970 01:05 is 1 * 1440 + 60 + 5 = 1505.
long moment(int y, int m, int d, int hour, int minute) {
    return daysFromCivil(y, m, d) * kDay + hour * 60 + minute;
}

// 0 = Monday .. 6 = Sunday
int weekday(long minutes) {
    // iso_encoding counts Monday as 1 and Sunday as 7, hence the minus one: day 0, a Thursday,
    // gives 3. The division rounds towards zero, so moments must not lie before 1970.
    return static_cast<int>(chr::weekday(chr::sys_days(chr::days(minutes / kDay))).iso_encoding()) - 1;
}

std::string timeText(long minutes, int second = 0) {
    const chr::year_month_day date = civilFromDays(minutes / kDay);
    // The rest of the division by a day is the time of day: 485 minutes print as 08:05. Like the
    // weekday, this needs a moment that is not negative.
    const long mod = minutes % kDay;
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02u.%02u.%04d %02d:%02d:%02d", static_cast<unsigned>(date.day()),
                  static_cast<unsigned>(date.month()), static_cast<int>(date.year()),
                  static_cast<int>(mod / 60), static_cast<int>(mod % 60), second);
    return buf;
}

/** Moves a moment into office hours (Monday to Friday, 07:30 to 17:30). */
long officeHours(long t, Prng& rng) {
    // Loops because a move can land on a day off. Friday 18:00 goes to Saturday morning, then
    // Sunday, then Monday between 07:30 and 08:59, with a new draw for each move. A moment is
    // never moved back, so the order of steps holds; 17:30 itself still counts as office time.
    for (;;) {
        const long mod = t % kDay;
        if (weekday(t) >= 5) {
            t = (t / kDay + 1) * kDay + 7 * 60 + 30 + rng.below(90);
        } else if (mod < 7 * 60 + 30) {
            t = t / kDay * kDay + 7 * 60 + 30 + rng.below(60);
        } else if (mod > 17 * 60 + 30) {
            t = (t / kDay + 1) * kDay + 7 * 60 + 30 + rng.below(90);
        } else {
            return t;
        }
    }
}

/** How long a step waits and takes: mostly hours, sometimes days. */
long stepDelay(Prng& rng) {
    // Half of the delays last 15 minutes to 4 hours, three in ten 4 hours to 2 days, two in ten 2
    // to 6 days. None is zero, so a step comes later than its predecessors.
    const int kind = rng.below(10);
    if (kind < 5) return rng.between(15, 240);
    if (kind < 8) return rng.between(4 * 60, 2 * kDay);
    return rng.between(2 * kDay, 6 * kDay);
}

// ---- People and tasks ---------------------------------------------------------------------

const std::vector<std::string> kRequesters = {
    "CN=Jonas Keller/OU=Vertrieb/O=Firma/C=DE",
    "CN=Sabine Wolf/OU=Marketing/O=Firma/C=DE",
    "CN=Thomas Richter/OU=Software/OU=Entwicklung/O=Firma/C=DE",
    "CN=Lena Hoffmann/OU=Testlabor/OU=Qualität/OU=Entwicklung/O=Firma/C=DE",
    "CN=Markus Neumann/OU=Vertrieb/O=Firma/C=DE",
    "CN=Julia Schäfer/OU=Personal/O=Firma/C=DE",
    "CN=Eva Sommer/OU=Vertrieb/O=Tochter/C=AT",
    "Peter Schmidt",
};
// Markus Neumann moved from sales to purchasing: two full names, one common name.
const std::vector<std::string> kBuyers = {
    "CN=Anna Berger/OU=Einkauf/O=Firma/C=DE",
    "CN=Markus Neumann/OU=Einkauf/O=Firma/C=DE",
    "CN=Tobias Frank/OU=Einkauf/O=Firma/C=DE",
};
const std::vector<std::string> kControllers = {
    "CN=Claudia Fischer/OU=Controlling/OU=Finanzen/O=Firma/C=DE",
    "CN=Martin Vogel/OU=Controlling/OU=Finanzen/O=Firma/C=DE",
};
const std::vector<std::string> kHardwareChecks = {
    "CN=Stefan Braun/OU=Netzwerk/OU=IT/OU=Technik/O=Firma/C=DE",
    "CN=Frank Zimmermann/OU=Arbeitsplatz/OU=IT/OU=Technik/O=Firma/C=DE",
};
// One person is in both check lists and the other is also a requester, so the same name can turn
// up in different roles.
const std::vector<std::string> kSoftwareChecks = {
    "CN=Stefan Braun/OU=Netzwerk/OU=IT/OU=Technik/O=Firma/C=DE",
    "CN=Lena Hoffmann/OU=Testlabor/OU=Qualität/OU=Entwicklung/O=Firma/C=DE",
};
const std::string kHeadOfSales = "CN=Katrin Schulz/OU=Vertrieb/O=Firma/C=DE";
const std::string kDirector = "CN=Dr. Michael Weber/OU=Geschäftsleitung/O=Firma/C=DE";
// The repeated entry is a weight: pick takes it in three of four cases. The last name is flat,
// without the CN, OU and O parts.
const std::vector<std::string> kWarehouse = {
    "CN=Ali Yilmaz/OU=Wareneingang/OU=Logistik/O=Firma/C=DE",
    "CN=Ali Yilmaz/OU=Wareneingang/OU=Logistik/O=Firma/C=DE",
    "CN=Ali Yilmaz/OU=Wareneingang/OU=Logistik/O=Firma/C=DE",
    "Lager Aushilfe",
};
// The third name has one organisational unit more than the other two, which gives names of
// different depth for the same task.
const std::vector<std::string> kAccountants = {
    "CN=Monika Krause/OU=Kreditoren/OU=Buchhaltung/OU=Finanzen/O=Firma/C=DE",
    "CN=Jörg Lehmann/OU=Kreditoren/OU=Buchhaltung/OU=Finanzen/O=Firma/C=DE",
    "CN=Ute Brandt/OU=Team 2/OU=Kreditoren/OU=Buchhaltung/OU=Finanzen/O=Firma/C=DE",
};

// Task names go into the documents and also into the references agent!task!number, which are
// joined with '|'. A name therefore must not contain '!' or '|'.
const char* const kEnter = "Bestellanforderung erfassen";
const char* const kReview = "Bestellanforderung prüfen";
const char* const kRework = "Bestellanforderung überarbeiten";
const char* const kBudget = "Budget prüfen";
const char* const kTechnical = "Technische Prüfung";
const char* const kApprove = "Bestellanforderung genehmigen";
const char* const kRefuse = "Ablehnung mitteilen";
const char* const kOffers = "Angebote einholen";
const char* const kOrder = "Bestellung auslösen";
const char* const kGoodsIn = "Wareneingang buchen";
const char* const kAcceptService = "Leistung abnehmen";
const char* const kInvoice = "Rechnung prüfen";
const char* const kQuery = "Rückfrage beim Lieferanten";
const char* const kPay = "Zahlung freigeben";

// Describes how purchases of one kind run; makePurchaseCase reads the flags to decide which steps
// a case gets.
struct CaseType {
    const char* name;
    // Relative to the sum of the weights, not a percentage by itself; the values in kTypes happen
    // to add up to 100.
    int weight;
    int minAmount, maxAmount;
    // budget and technical add checks that run side by side after the review, offers adds a step
    // before ordering, and service replaces the goods receipt by an acceptance by the requester.
    bool budget, technical, offers, service;
    std::vector<std::string> items;
};

const std::vector<CaseType> kTypes = {
    {"Büromaterial",
     30,
     20,
     800,
     false,
     false,
     false,
     false,
     {"Druckerpapier A4", "Toner für Etagendrucker", "Ordner und Register", "Kugelschreiber", "Haftnotizen",
      "Whiteboard-Marker"}},
    {"IT-Ausstattung",
     25,
     400,
     9000,
     true,
     true,
     true,
     false,
     {"Notebook", "Monitor 27 Zoll", "Dockingstation", "Netzwerk-Switch", "Headset",
      "Tablet für Außendienst"}},
    {"Software",
     15,
     100,
     25000,
     true,
     true,
     true,
     false,
     {"Lizenz CAD-Programm", "Wartung Buchhaltungssoftware", "Virenschutz Verlängerung",
      "Projektplanungssoftware", "Bildbearbeitung"}},
    {"Möbel",
     15,
     300,
     6000,
     true,
     false,
     true,
     false,
     {"Bürostuhl", "Höhenverstellbarer Schreibtisch", "Rollcontainer", "Besprechungstisch", "Aktenschrank"}},
    {"Dienstleistung",
     15,
     500,
     40000,
     true,
     false,
     true,
     true,
     {"Wartung Klimaanlage", "Gebäudereinigung Sonderreinigung", "Schulung Tabellenkalkulation",
      "Umzug Abteilung Vertrieb", "Prüfung elektrischer Geräte"}},
};

const CaseType& pickType(Prng& rng) {
    int total = 0;
    for (const auto& t : kTypes)
        total += t.weight;
    // Walks through the weights with what is left of the draw. For 40 the first type takes off 30,
    // and the remaining 10 is below 25, so the second type is chosen.
    int r = rng.below(total);
    for (const auto& t : kTypes) {
        if (r < t.weight) return t;
        r -= t.weight;
    }
    // Not reached while the weights are positive, since the draw is below their sum; the function
    // still needs a value to return here.
    return kTypes.front();
}

// ---- One case: its steps ------------------------------------------------------------------

struct Step {
    std::string agent;
    std::string task;
    // Zero-based positions in Case::steps, smaller than the step's own position. In the documents
    // steps are numbered from one.
    std::vector<size_t> preds;
    // Minutes since 1970, as moment returns them.
    long time = 0;
};

struct Case {
    std::string type;
    std::string job;
    std::string title;
    double amount = 0;
    // In the order of creation, which is not strictly the order of time: of two parallel checks
    // the second may be done first.
    std::vector<Step> steps;
};

// Appends steps to a case it does not own; both the case and the generator must outlive it. Steps
// are named by their position and not by reference, because adding to the vector can move them.
class CaseBuilder {
  public:
    CaseBuilder(Prng& rng, Case& c) : m_rng(rng), m_case(c) {}

    size_t start(const std::string& agent, const char* task, long time) {
        m_case.steps.push_back({agent, task, {}, officeHours(time, m_rng)});
        return m_case.steps.size() - 1;
    }
    // The new step waits for its latest predecessor, then for a delay, and is moved into office
    // hours. preds must name existing steps; an empty list would place the step near 1970.
    size_t after(std::vector<size_t> preds, const std::string& agent, const char* task) {
        long t = 0;
        for (size_t p : preds)
            t = std::max(t, m_case.steps[p].time);
        // The latest time has been worked out above, so preds can be moved into the step here.
        m_case.steps.push_back({agent, task, std::move(preds), officeHours(t + stepDelay(m_rng), m_rng)});
        return m_case.steps.size() - 1;
    }

  private:
    Prng& m_rng;
    Case& m_case;
};

/** The purchase-request flow; rework loops back to the review, the invoice may go back to the supplier. */
Case makePurchaseCase(Prng& rng, const CaseType& type, long created) {
    Case c;
    c.type = type.name;
    c.title = rng.pick(type.items);
    // Drawn in hundredths to get two decimals: for 20 to 800 the draw lies between 2000 and 80000,
    // and 12345 gives 123.45.
    c.amount = rng.between(type.minAmount * 100, type.maxAmount * 100) / 100.0;
    CaseBuilder b(rng, c);

    const std::string requester = rng.pick(kRequesters);
    const std::string buyer = rng.pick(kBuyers);
    // The limit itself still belongs to the head of sales: 5000.00 goes there, 5000.01 to the
    // director.
    const std::string approver = c.amount > 5000 ? kDirector : kHeadOfSales;

    const size_t entered = b.start(requester, kEnter, created);
    size_t review = b.after({entered}, buyer, kReview);
    // In 8 of 100 cases the requester has to rework the request. review then points to the second
    // review, so that the following steps depend on that one.
    if (rng.percent(8)) {
        const size_t rework = b.after({review}, requester, kRework);
        review = b.after({rework}, buyer, kReview);
    }
    size_t approved = 0;
    // Runs once or twice. If the approver sends the request back, rework, review and the checks
    // are repeated as new steps with new numbers.
    for (int round = 0;; ++round) {
        std::vector<size_t> checks;
        if (type.budget) checks.push_back(b.after({review}, rng.pick(kControllers), kBudget));
        if (type.technical)
            checks.push_back(b.after(
                {review}, rng.pick(type.name == std::string("Software") ? kSoftwareChecks : kHardwareChecks),
                kTechnical));
        // Types without checks go straight from review to approval; this keeps the predecessor
        // list from being empty.
        if (checks.empty()) checks.push_back(review);
        approved = b.after(checks, approver, kApprove);
        // The round is tested first, so the second round neither loops again nor uses up a draw.
        if (round == 0 && rng.percent(7)) {
            const size_t rework = b.after({approved}, requester, kRework);
            review = b.after({rework}, buyer, kReview);
            continue;
        }
        break;
    }
    // A refused request ends here with the notice from the buyer, without order, goods or payment.
    if (rng.percent(3)) {
        b.after({approved}, buyer, kRefuse);
        return c;
    }
    size_t ordered = approved;
    if (type.offers) ordered = b.after({ordered}, buyer, kOffers);
    ordered = b.after({ordered}, buyer, kOrder);
    const size_t received = type.service ? b.after({ordered}, requester, kAcceptService)
                                         : b.after({ordered}, rng.pick(kWarehouse), kGoodsIn);
    const std::string accountant = rng.pick(kAccountants);
    size_t invoice = b.after({received}, accountant, kInvoice);
    // After a query to the supplier the same accountant checks the invoice again, and the payment
    // waits for this second check.
    if (rng.percent(6)) {
        const size_t query = b.after({invoice}, buyer, kQuery);
        invoice = b.after({query}, accountant, kInvoice);
    }
    // Drawn anew, so the release may fall to the accountant who checked the invoice or to another
    // one.
    b.after({invoice}, rng.pick(kAccountants), kPay);
    return c;
}

/** Cases still under way: steps after `now` have not happened yet. */
void cutAt(Case& c, long now) {
    std::vector<Step> kept;
    // Maps old positions to new ones, since dropping a step in the middle shifts those behind it.
    // With step 2 dropped and step 3 kept, 0, 1 and 3 become 0, 1 and 2.
    std::vector<size_t> newIndex(c.steps.size(), SIZE_MAX);
    for (size_t i = 0; i < c.steps.size(); ++i) {
        // A step exactly at now has happened and stays.
        if (c.steps[i].time > now) continue;
        newIndex[i] = kept.size();
        Step s = c.steps[i];
        // A predecessor is earlier in time and in position, so if this step is kept, the
        // predecessor was kept too and its new position is already known.
        for (size_t& p : s.preds)
            p = newIndex[p];
        kept.push_back(std::move(s));
    }
    c.steps = std::move(kept);
}

// The step fields of a case, before any damage.
struct StepFields {
    // Four lists of equal length, where entry i of each belongs to the same step. Several kinds of
    // damage work by breaking exactly this.
    std::vector<std::string> agents, tasks, numbers, preds;
};

// Position 2 gives "agent!task!3". The number makes a reference unique when the same person does
// the same task twice, as after a rework.
std::string reference(const Case& c, size_t i) {
    return c.steps[i].agent + "!" + c.steps[i].task + "!" + std::to_string(i + 1);
}

StepFields stepFields(const Case& c) {
    StepFields f;
    for (size_t i = 0; i < c.steps.size(); ++i) {
        const Step& s = c.steps[i];
        f.agents.push_back(s.agent);
        f.tasks.push_back(s.task);
        f.numbers.push_back(std::to_string(i + 1));
        // Stays empty for a first step but is still added, so that the lists remain in line. Two
        // predecessors are joined, as in "A!Budget prüfen!3|B!Technische Prüfung!4".
        std::string refs;
        for (size_t p : s.preds) {
            if (!refs.empty()) refs += '|';
            refs += reference(c, p);
        }
        f.preds.push_back(refs);
    }
    return f;
}

// The object with the key "time" marks the text as a date; a bare string would be a text item.
Json timeItem(const std::string& text) {
    return Json{{"time", text}};
}

Json listOf(const std::vector<std::string>& v) {
    // Started as an array so that an empty list is written as [] and not as null; the phone book
    // has an entry without phone numbers.
    Json a = Json::array();
    for (const auto& s : v)
        a.push_back(s);
    return a;
}

// ---- Damaged documents ---------------------------------------------------------------------

enum class Damage {
    NoPredecessorField,
    ShortTaskField,
    ShortNumberField,
    BlankPredecessors,
    ReferenceToMissingStep,
    NoStepFields,
    UnusableReferences,
    Cycle,
    NoTypeNoDates,
    NumbersWithBlanksAndLetters,
    SamePredecessorTwice,
    FiveUnits,
    LowerCaseKeys,
    DateAsText,
    FlatNameWithSlash,
    EmptyAgentEntry,
};
// Must match the number of enumerators above, because purchaseDatabase turns the numbers 0 to 15
// into a Damage by a cast. Their order is the order in which the damages appear.
constexpr int kDamageKinds = 16;

void renameAgent(Case& c, const std::string& from, const std::string& to) {
    for (auto& s : c.steps)
        if (s.agent == from) s.agent = to;
}

/** The document of a case; `damage` spoils it the way real data gets spoilt. */
Json caseDocument(const Case& original, const Damage* damage) {
    // Works on a copy, since the caller still uses the original case. Damages to a name come
    // before stepFields, so that references to the first step carry the new name; the others
    // change the finished lists and make them disagree.
    Case c = original;
    if (damage && *damage == Damage::FiveUnits)
        renameAgent(c, c.steps[0].agent,
                    "CN=Karl Maier/OU=Gruppe 1/OU=Team Nord/OU=Inland/OU=Vertrieb/OU=Zentrale/O=Firma/C=DE");
    if (damage && *damage == Damage::LowerCaseKeys)
        renameAgent(c, c.steps[0].agent, "cn=hans meier/ou=vertrieb/o=firma/c=de");
    if (damage && *damage == Damage::FlatNameWithSlash) renameAgent(c, c.steps[0].agent, "Meier/Einkauf");
    StepFields f = stepFields(c);
    bool withType = true, withDates = true, withSteps = true, withPreds = true;
    std::string createdText;
    // Entries 1 and 2 of the lists are changed without a check, so a damaged case needs at least
    // three steps; purchaseDatabase asks for four.
    if (damage) {
        switch (*damage) {
        case Damage::NoPredecessorField:
            withPreds = false;
            break;
        case Damage::ShortTaskField:
            // Leaves the task list one entry shorter than the lists beside it, so the last step
            // has an agent and a number but no task.
            f.tasks.pop_back();
            break;
        case Damage::ShortNumberField:
            f.numbers.pop_back();
            break;
        case Damage::BlankPredecessors:
            // A single blank in place of the references, also for the first step, whose entry was
            // empty before.
            for (auto& p : f.preds)
                p = " ";
            break;
        case Damage::ReferenceToMissingStep:
            // The valid reference stays in front. Number 99 cannot exist, as even a case with all
            // its loops stays below 20 steps.
            f.preds.back() += "|" + c.steps.back().agent + "!" + kOffers + "!99";
            break;
        case Damage::NoStepFields:
            withSteps = false;
            break;
        case Damage::UnusableReferences:
            // Puts two broken references before the good one: the first lacks its number, the
            // second has neither agent nor task.
            f.preds[1] = c.steps[0].agent + "!" + c.steps[0].task + "|!!5|" + f.preds[1];
            break;
        case Damage::Cycle:
            // The first step now names the second as predecessor, while the second already names
            // the first, so they wait for each other.
            f.preds[0] = reference(c, 1);
            break;
        case Damage::NoTypeNoDates:
            withType = false;
            withDates = false;
            break;
        case Damage::NumbersWithBlanksAndLetters:
            // Numbers 2 and 3 become " 2 " and "3b", while references to these steps keep the
            // plain numbers.
            f.numbers[1] = " " + f.numbers[1] + " ";
            f.numbers[2] = f.numbers[2] + "b";
            break;
        case Damage::SamePredecessorTwice:
            // The same reference appears twice in one entry, joined by '|' like two different
            // predecessors.
            f.preds[1] = f.preds[1] + "|" + f.preds[1];
            break;
        case Damage::DateAsText:
            // A non-empty text here replaces the creation date by a plain string; the date of
            // change stays a real time.
            createdText = "unbekannt";
            break;
        case Damage::EmptyAgentEntry:
            // An empty entry keeps its place, so the list is not shorter; references to the second
            // step still contain the name.
            f.agents[1] = "";
            break;
        // Already done on the case before the lists were built; named here so that the switch
        // covers each kind.
        case Damage::FiveUnits:
        case Damage::LowerCaseKeys:
        case Damage::FlatNameWithSlash:
            break;
        }
    }
    // The ordered JSON type keeps keys in the order of insertion, so the order of these lines is
    // the order of the items in the text.
    Json items;
    items["Form"] = "Vorgang";
    items["Auftrag"] = c.job;
    if (withType) items["Typ"] = c.type;
    items["Bezeichnung"] = c.title;
    items["Betrag"] = c.amount;
    if (withSteps) {
        items["Bearbeiter"] = listOf(f.agents);
        items["Aufgabe"] = listOf(f.tasks);
        items["Nummer"] = listOf(f.numbers);
        if (withPreds) items["Vorgaenger"] = listOf(f.preds);
    }
    if (withDates) {
        if (!createdText.empty())
            items["Erstellt"] = createdText;
        else
            items["Erstellt"] = timeItem(timeText(c.steps.front().time, 0));
        items["Geaendert"] = timeItem(timeText(c.steps.back().time, 0));
    }
    return Json{{"items", items}};
}

// ---- Databases -----------------------------------------------------------------------------

Json caseForm() {
    return Json{{"title", "Vorgang"},
                {"fields",
                 {"Auftrag", "Typ", "Bezeichnung", "Betrag", "Bearbeiter", "Aufgabe", "Nummer", "Vorgaenger",
                  "Erstellt", "Geaendert"}}};
}

// Leaves out keys that do not apply, so an unsorted column consists of its item alone.
// column("Typ", "asc", true) gives item, sort and category.
Json column(const char* item, const char* sort = "", bool category = false) {
    Json c{{"item", item}};
    if (*sort) c["sort"] = sort;
    if (category) c["category"] = true;
    return c;
}

Json caseViews() {
    return Json::array({
        Json{{"title", "Vorgänge|cases"},
             {"forms", {"Vorgang"}},
             {"columns",
              {column("Auftrag", "asc"), column("Typ"), column("Bezeichnung"), column("Erstellt")}}},
        Json{{"title", "nach Typ|bytype"},
             {"forms", {"Vorgang"}},
             {"columns", {column("Typ", "asc", true), column("Auftrag", "asc"), column("Betrag")}}},
    });
}

/** `count` purchase cases created between `from` and `until`; cut at `now`. */
std::vector<Case> purchaseCases(Prng& rng, int count, long from, long until, long now) {
    std::vector<Case> cases;
    // The span is cut into count equal slots with one start drawn in each. For the large database
    // 994140 minutes and 420 cases give slots of 2367 minutes. The span must have at least count
    // minutes, or the draw would get an upper limit of 0.
    const long span = until - from;
    std::vector<long> starts;
    for (int i = 0; i < count; ++i)
        starts.push_back(from + span * i / count + rng.below(static_cast<int>(span / count)));
    std::sort(starts.begin(), starts.end());
    int year = 0, serial = 0;
    for (long start : starts) {
        Case c = makePurchaseCase(rng, pickType(rng), start);
        // now must lie far enough after until for the first step of the last case to survive, even
        // if it was moved over a weekend; the next line reads that step.
        cutAt(c, now);
        // The year comes from the first step after its move into office hours. A start on Friday
        // 31.12.2021 at 18:00 moves to Monday 03.01.2022 and counts for 2022.
        const int y = static_cast<int>(civilFromDays(c.steps.front().time / kDay).year());
        // Starts again at 1 with each new year. This depends on the starts being in ascending
        // order, or numbers would be given out twice.
        serial = y == year ? serial + 1 : 1;
        year = y;
        char job[32];
        std::snprintf(job, sizeof job, "BA-%04d-%04d", y, serial);
        c.job = job;
        cases.push_back(std::move(c));
    }
    return cases;
}

// The labels are not shown to users of the data; specialNotes refers to the notes by them.
Json notes(const char* helpText) {
    return Json::array({
        Json{{"class", "policy"},
             {"label", "about"},
             {"items", {{"$TITLE", "Über diese Datenbank"}, {"Text", helpText}}}},
        Json{{"class", "help"},
             {"label", "using"},
             {"items",
              {{"$TITLE", "Benutzung"},
               {"Text", "Neue Vorgänge über das Formular anlegen; die Ansichten zeigen alle Vorgänge."}}}},
        Json{{"class", "icon"},
             {"label", "icon"},
             {"items", {{"$TITLE", "Symbol"}, {"IconBitmap", "0F0F0F0F"}}}},
    });
}

Json specialNotes() {
    // The values must be the labels used in notes, letter by letter.
    return Json{{"Policy", "about"}, {"Help", "using"}, {"Icon", "icon"}};
}

Json purchaseDatabase() {
    // A fixed seed keeps the cases the same on each run. Damage uses no random numbers, so
    // changing it does not alter the other cases.
    Prng rng(20210104);
    const long from = moment(2021, 1, 4, 8, 0);
    const long until = moment(2022, 11, 25, 17, 0);
    const long now = moment(2022, 11, 30, 16, 0);
    std::vector<Case> cases = purchaseCases(rng, 420, from, until, now);

    Json docs = Json::array();
    // Every 24th case, starting with the 13th, is damaged, one kind after the other; a case too
    // short for it hands the damage on to the next one.
    int kind = 0;
    bool due = false;
    for (size_t i = 0; i < cases.size(); ++i) {
        // Stays set until a case is long enough. If case 12 has three steps, case 13 is tried
        // next. Of 420 cases 17 set it, one more than there are kinds of damage.
        due = due || i % 24 == 12;
        const bool damaged = due && kind < kDamageKinds && cases[i].steps.size() >= 4;
        Damage d = static_cast<Damage>(kind);
        docs.push_back(caseDocument(cases[i], damaged ? &d : nullptr));
        if (damaged) {
            ++kind;
            due = false;
        }
        // Notes between the cases: a view selects them out by form.
        if (i % 70 == 35) {
            // Half an hour after the case was entered. This gives six notes, at positions 35, 105
            // and so on up to 385, with the buyers taking turns as authors.
            const long t = cases[i].steps.front().time + 30;
            docs.push_back(
                Json{{"items",
                      {{"Form", "Notiz"},
                       {"Betreff", "Hinweis zu " + cases[i].job},
                       {"Text", "Lieferant hat Liefertermin verschoben; Rücksprache mit dem Anforderer."},
                       {"Autor", kBuyers[static_cast<size_t>(i % kBuyers.size())]},
                       {"Erstellt", timeItem(timeText(t))}}}});
        }
    }

    Json db;
    db["path"] = "workflow/beschaffung.nsf";
    db["title"] = "Beschaffung - Bestellanforderungen";
    db["info"] = {"Bestellanforderungen der Firma, Januar 2021 bis November 2022",
                  "Ansprechpartnerin: Anna Berger, Einkauf"};
    db["replica_id"] = "C1257A3B:0046F1D2";
    db["forms"] = {caseForm(),
                   Json{{"title", "Notiz"}, {"fields", {"Betreff", "Text", "Autor", "Erstellt"}}}};
    Json views = caseViews();
    // Added to this database's own copy of the views; the archives use the common ones and contain
    // no notes of this form.
    views.push_back(Json{{"title", "Verwaltung\\Notizen|notes"},
                         {"forms", {"Notiz"}},
                         {"columns", {column("Erstellt", "desc"), column("Betreff")}}});
    db["views"] = views;
    db["notes"] = notes("Bestellanforderungen von der Erfassung bis zur Zahlung.");
    db["documents"] = docs;
    db["special"] = specialNotes();
    return db;
}

/** A small archive of purchase cases, complete and undamaged. */
Json archiveDatabase(const char* path, const char* server, const char* title, uint64_t seed, int year,
                     int count) {
    Prng rng(seed);
    // The cut lies 13 months after the last possible start, longer than a case can take, so no
    // step is removed. The starts fall within one year, so the numbers run from 1 to count.
    std::vector<Case> cases = purchaseCases(rng, count, moment(year, 1, 4, 8, 0), moment(year, 11, 30, 17, 0),
                                            moment(year + 1, 12, 31, 0, 0));
    Json docs = Json::array();
    for (const auto& c : cases)
        docs.push_back(caseDocument(c, nullptr));
    Json db;
    db["path"] = path;
    db["server"] = server;
    db["title"] = title;
    db["info"] = {"Abgeschlossene Bestellanforderungen " + std::to_string(year)};
    db["forms"] = {caseForm()};
    db["views"] = caseViews();
    db["documents"] = docs;
    return db;
}

/** Leave requests: request, stand-in confirms, head approves, personnel books. */
Json leaveDatabase() {
    Prng rng(20220301);
    const std::vector<std::string> staff = {
        "CN=Jonas Keller/OU=Vertrieb/O=Firma/C=DE", "CN=Sabine Wolf/OU=Marketing/O=Firma/C=DE",
        "CN=Thomas Richter/OU=Software/OU=Entwicklung/O=Firma/C=DE", "CN=Anna Berger/OU=Einkauf/O=Firma/C=DE",
        "CN=Tobias Frank/OU=Einkauf/O=Firma/C=DE"};
    const std::string personnel = "CN=Julia Schäfer/OU=Personal/O=Firma/C=DE";
    Json docs = Json::array();
    for (int i = 0; i < 30; ++i) {
        Case c;
        c.type = rng.percent(80) ? "Erholungsurlaub" : "Sonderurlaub";
        char job[32];
        std::snprintf(job, sizeof job, "UA-2022-%03d", i + 1);
        c.job = job;
        CaseBuilder b(rng, c);
        const size_t who = static_cast<size_t>(rng.below(static_cast<int>(staff.size())));
        const std::string& applicant = staff[who];
        // The offset is 1 to 4 among five people, so nobody stands in for themselves. Person 3
        // with a draw of 2 gives (3 + 1 + 2) % 5 = 1.
        const std::string& standIn =
            staff[(who + 1 + static_cast<size_t>(rng.below(static_cast<int>(staff.size()) - 1))) %
                  staff.size()];
        // One request every five days from 10.01.2022. A date on a weekend is moved by start: the
        // second, on Saturday 15.01., becomes Monday 17.01.
        const size_t asked =
            b.start(applicant, "Urlaub beantragen", moment(2022, 1, 10, 9, 0) + i * 5L * kDay);
        const size_t confirmed = b.after({asked}, standIn, "Vertretung bestätigen");
        const size_t approved = b.after({confirmed}, kHeadOfSales, "Urlaub genehmigen");
        b.after({approved}, personnel, "Urlaub eintragen");
        // The same lists and the same form of reference as in the purchase cases, here for four
        // steps in a straight line. Nothing is cut, so the four are present in each document.
        StepFields f = stepFields(c);
        docs.push_back(Json{{"items",
                             {{"Form", "Antrag"},
                              {"Auftrag", c.job},
                              {"Typ", c.type},
                              {"Bearbeiter", listOf(f.agents)},
                              {"Aufgabe", listOf(f.tasks)},
                              {"Nummer", listOf(f.numbers)},
                              {"Vorgaenger", listOf(f.preds)},
                              {"Erstellt", timeItem(timeText(c.steps.front().time))},
                              {"Geaendert", timeItem(timeText(c.steps.back().time))}}}});
    }
    Json db;
    db["path"] = "workflow/urlaub.nsf";
    db["server"] = "CN=Hub/O=Firma";
    db["title"] = "Urlaubsanträge";
    db["forms"] = {
        Json{{"title", "Antrag"},
             {"fields",
              {"Auftrag", "Typ", "Bearbeiter", "Aufgabe", "Nummer", "Vorgaenger", "Erstellt", "Geaendert"}}}};
    db["views"] = {Json{{"title", "Anträge|requests"},
                        {"forms", {"Antrag"}},
                        {"columns", {column("Auftrag", "asc"), column("Typ")}}}};
    db["documents"] = docs;
    return db;
}

Json mailDatabase() {
    // Subjects and senders belong together by position; both tables need as many entries as the
    // loop below has rounds.
    const char* subjects[] = {"Rahmenvertrag Büromaterial", "Lieferverzug Monitore", "Budget 2023",
                              "Neue Lieferantenliste", "Inventur im Dezember"};
    const char* senders[] = {
        "CN=Tobias Frank/OU=Einkauf/O=Firma/C=DE", "CN=Ali Yilmaz/OU=Wareneingang/OU=Logistik/O=Firma/C=DE",
        "CN=Claudia Fischer/OU=Controlling/OU=Finanzen/O=Firma/C=DE",
        "CN=Markus Neumann/OU=Einkauf/O=Firma/C=DE", "CN=Dr. Michael Weber/OU=Geschäftsleitung/O=Firma/C=DE"};
    Json docs = Json::array();
    // One mail a day with a later time each day: 21.11.2022 09:00, then 22.11. 10:05, up to 25.11.
    // 13:20.
    for (int i = 0; i < 5; ++i)
        docs.push_back(Json{{"items",
                             {{"Form", "Memo"},
                              {"Subject", subjects[i]},
                              {"From", senders[i]},
                              {"SendTo", {"CN=Anna Berger/OU=Einkauf/O=Firma/C=DE"}},
                              {"PostedDate", timeItem(timeText(moment(2022, 11, 21 + i, 9 + i, 5 * i)))}}}});
    Json db;
    db["path"] = "mail/aberger.nsf";
    db["server"] = "CN=Hub/O=Firma";
    db["title"] = "Anna Berger";
    db["forms"] = {Json{{"title", "Memo"}, {"fields", {"Subject", "From", "SendTo", "PostedDate", "Body"}}}};
    db["views"] = {Json{{"title", "Posteingang|($Inbox)"},
                        {"forms", {"Memo"}},
                        {"columns", {column("PostedDate", "desc"), column("From"), column("Subject")}}}};
    db["documents"] = docs;
    return db;
}

/** A phone book: other kinds of items, signed and sealed documents, cascading and categorised views. */
Json phoneBookDatabase() {
    struct Person {
        const char* name;
        const char* department;
        std::vector<std::string> phones;
        // 0 means that no room is known and leads to an error value in the document instead of a
        // number.
        int room;
        const char* since;
    };
    const std::vector<Person> people = {
        {"CN=Anna Berger/OU=Einkauf/O=Firma/C=DE", "Einkauf", {"0711 4711-210"}, 210, "01.04.2015"},
        {"CN=Tobias Frank/OU=Einkauf/O=Firma/C=DE",
         "Einkauf",
         {"0711 4711-211", "0171 5550123"},
         211,
         "15.08.2019"},
        {"CN=Claudia Fischer/OU=Controlling/OU=Finanzen/O=Firma/C=DE",
         "Finanzen",
         {"0711 4711-305"},
         305,
         "01.02.2012"},
        {"CN=Monika Krause/OU=Kreditoren/OU=Buchhaltung/OU=Finanzen/O=Firma/C=DE",
         "Finanzen",
         {"0711 4711-312"},
         312,
         "01.10.2009"},
        {"CN=Stefan Braun/OU=Netzwerk/OU=IT/OU=Technik/O=Firma/C=DE",
         "Technik",
         {"0711 4711-120", "0711 4711-199"},
         120,
         "01.07.2017"},
        {"CN=Ali Yilmaz/OU=Wareneingang/OU=Logistik/O=Firma/C=DE",
         "Logistik",
         {"0711 4711-050"},
         50,
         "01.03.2020"},
        {"CN=Julia Schäfer/OU=Personal/O=Firma/C=DE", "Personal", {"0711 4711-401"}, 401, "01.01.2018"},
        {"Peter Schmidt", "Vertrieb", {}, 0, "01.06.2021"},
    };
    Json docs = Json::array();
    for (size_t i = 0; i < people.size(); ++i) {
        const Person& p = people[i];
        Json items;
        items["Form"] = "Person";
        items["Name"] = p.name;
        items["Abteilung"] = p.department;
        items["Telefon"] = listOf(p.phones);
        if (p.room)
            items["Raum"] = p.room;
        else
            items["Raum"] = Json{{"error", 1281}}; // a field whose formula failed
        items["Eintritt"] = timeItem(p.since);
        // A list of numbers, the first different for each person from 4000 to 4070, the second
        // shared.
        items["Kostenstellen"] = Json{{"numbers", {4000 + static_cast<int>(i) * 10, 4900}}};
        items["Schulungen"] = Json{{"times", {"2021-03-15", "2022-09-20 09:00"}}};
        Json doc{{"items", items}};
        // Bound to the position in the table, as is the sealed document below: reordering people
        // would give these extras to someone else.
        if (i == 0) {
            // Set through doc, because items was copied into it above and later changes to items
            // would be lost.
            doc["items"]["Leser"] = Json{{"texts", {"CN=Anna Berger/OU=Einkauf/O=Firma/C=DE", "[Personal]"}},
                                         {"flags", {"summary", "readers", "names"}}};
            doc["signed"] = true;
        }
        if (i == 6) {
            // This item is in one document alone, the one that is sealed for a named recipient.
            doc["items"]["Gehaltsgruppe"] = "E9";
            doc["sealed"] = {"CN=Julia Schäfer/OU=Personal/O=Firma/C=DE"};
        }
        docs.push_back(doc);
    }
    Json db;
    db["path"] = "telefonbuch.nsf";
    db["title"] = "Telefonbuch";
    db["info"] = {"Interne Rufnummern", "Pflege: Personalabteilung"};
    db["forms"] = {Json{
        {"title", "Person"},
        {"fields", {"Name", "Abteilung", "Telefon", "Raum", "Eintritt", "Kostenstellen", "Schulungen"}}}};
    // The first two views select by form; the third names no form and one column.
    db["views"] = {
        Json{{"title", "Personen\\nach Name|byname"},
             {"forms", {"Person"}},
             {"columns", {column("Name", "asc"), column("Telefon")}}},
        Json{{"title", "Personen\\nach Abteilung|bydept"},
             {"forms", {"Person"}},
             {"columns", {column("Abteilung", "asc", true), column("Name", "asc"), column("Raum")}}},
        Json{{"title", "Alle Dokumente"}, {"columns", {column("Form", "asc")}}},
    };
    db["notes"] = Json::array(
        {Json{{"class", "policy"},
              {"label", "about"},
              {"items",
               {{"$TITLE", "Über das Telefonbuch"}, {"Text", "Änderungen bitte an die Personalabteilung."}}}},
         Json{{"class", "macro"},
              {"items", {{"$TITLE", "Rufnummern prüfen"}, {"$Formula", "@Trim(Telefon)"}}}}});
    db["documents"] = docs;
    db["special"] = Json{{"Policy", "about"}};
    return db;
}

// ---- Writing ---------------------------------------------------------------------------------

std::string scalarText(const Json& v) {
    // Without indentation and with umlauts left as UTF-8. Text that is not valid UTF-8 throws an
    // exception instead of being replaced unnoticed. Keys pass through here too, so they are
    // quoted and escaped like values.
    return v.dump(-1, ' ', false, Json::error_handler_t::strict);
}

// Writes a value with a blank after each comma and colon, which the library's compact form does
// not have: {"a": 1, "b": [2, 3]}.
std::string oneLine(const Json& v) {
    if (v.is_object()) {
        if (v.empty()) return "{}";
        std::string out = "{";
        bool first = true;
        for (const auto& [k, e] : v.items()) {
            out += (first ? "" : ", ") + scalarText(Json(k)) + ": " + oneLine(e);
            first = false;
        }
        return out + "}";
    }
    if (v.is_array()) {
        if (v.empty()) return "[]";
        std::string out = "[";
        bool first = true;
        for (const auto& e : v) {
            out += (first ? "" : ", ") + oneLine(e);
            first = false;
        }
        return out + "]";
    }
    return scalarText(v);
}

// Appends v to out, on one line if it fits and otherwise with one member per line. The caller has
// already written the indent and the key; indent is that of the line on which v begins.
void writeValue(const Json& v, size_t indent, size_t width, const std::vector<std::string>& oneLineArrays,
                bool elementsOnOneLine, std::string& out) {
    const std::string flat = oneLine(v);
    // The length is counted in bytes, so an umlaut counts as two, and covers the value and its
    // indent but not the key before it. Plain values cannot be split and go out whatever their
    // length.
    if ((!v.is_object() && !v.is_array()) || flat.size() + indent <= width) {
        out += flat;
        return;
    }
    const std::string pad(indent + 2, ' ');
    const bool isObject = v.is_object();
    out += isObject ? "{\n" : "[\n";
    bool first = true;
    for (const auto& [k, e] : v.items()) {
        out += (first ? "" : ",\n") + pad;
        first = false;
        if (isObject) {
            out += scalarText(Json(k)) + ": ";
            // Applies to arrays under one of the listed keys, at whatever depth they occur. The
            // flag holds for the direct elements of that array and is not handed further down.
            const bool lines = e.is_array() && std::find(oneLineArrays.begin(), oneLineArrays.end(), k) !=
                                                   oneLineArrays.end();
            writeValue(e, indent + 2, width, oneLineArrays, lines, out);
        } else if (elementsOnOneLine) {
            // Here the width does not matter: a long document still takes exactly one line.
            out += oneLine(e);
        } else {
            writeValue(e, indent + 2, width, oneLineArrays, false, out);
        }
    }
    out += "\n" + std::string(indent, ' ') + (isObject ? "}" : "]");
}

} // namespace

// Adds the final line break and starts without the one-line rule, since the outermost value has no
// key that could be listed.
std::string writeReadableJson(const Json& value, size_t inlineWidth,
                              const std::vector<std::string>& oneLineArrays) {
    std::string out;
    writeValue(value, 0, inlineWidth, oneLineArrays, false, out);
    return out + "\n";
}

Json sampleDescription() {
    Json d;
    d["comment"] =
        "Sample data directory: written by gen-sample, built by make-fixture, listed by list-data.";
    // One server is named under both ports, so a reader of the port lists meets a duplicate.
    d["settings"] =
        Json{{"user", "CN=Anna Berger/OU=Einkauf/O=Firma/C=DE"},
             {"directory", "local"},
             {"ports", {{"TCPIP", {"CN=Hub/O=Firma", "CN=Archiv/O=Firma"}}, {"NETBIOS", {"CN=Hub/O=Firma"}}}},
             {"environment", {{"MailFile", "mail/aberger.nsf"}, {"MAILSERVER", "CN=Hub/O=Firma"}}}};
    // The names must be spelled like the server entries of the databases below. No database path
    // lies in the folder given here, nor in the local folder that follows.
    d["servers"] = Json::array(
        {Json{{"name", "CN=Hub/O=Firma"}, {"folders", {"vorlagen"}}}, Json{{"name", "CN=Archiv/O=Firma"}}});
    d["folders"] = {"privat"};
    Json dbs = Json::array();
    // The order fixes the order in the text but not the contents, because the generated databases
    // start from their own seeds.
    dbs.push_back(purchaseDatabase());
    dbs.push_back(phoneBookDatabase());
    dbs.push_back(leaveDatabase());
    dbs.push_back(mailDatabase());
    dbs.push_back(archiveDatabase("workflow/archiv/beschaffung-2020.nsf", "CN=Hub/O=Firma",
                                  "Beschaffung - Archiv 2020", 20200106, 2020, 24));
    dbs.push_back(archiveDatabase("archiv/beschaffung-2019.nsf", "CN=Archiv/O=Firma",
                                  "Beschaffung - Archiv 2019", 20190107, 2019, 16));
    d["databases"] = dbs;
    return d;
}

std::string sampleDescriptionText() {
    // With "documents" as a one-line array each document fills one line once the array is too wide
    // for 110, so a change to one document shows up as one changed line.
    return writeReadableJson(sampleDescription(), 110, {"documents"});
}

} // namespace kelvo::fixture
