// Host forms of design records.
#include "support.h"

using namespace nrt_test;

namespace {

using RecordTest = RuntimeTest;

// Builds design field records byte by byte and checks how nrt_record_to_host turns them into the
// host struct. A record is five 16-bit words, low byte first, then the name. length_delta
// falsifies the stated length while the bytes stay the same, which gives the refusal cases their
// damage.
std::vector<uint8_t> field_record(uint16_t sig, uint16_t type, uint16_t flags, const std::string& name,
                                  int length_delta = 0) {
    std::vector<uint8_t> r;
    auto put = [&](uint16_t v) {
        r.push_back(static_cast<uint8_t>(v));
        r.push_back(static_cast<uint8_t>(v >> 8));
    };
    put(sig);
    // The length covers the 10 fixed bytes and the name: 20 for "Bearbeiter".
    put(static_cast<uint16_t>(10 + static_cast<int>(name.size()) + length_delta));
    put(type);
    put(flags);
    put(static_cast<uint16_t>(name.size()));
    r.insert(r.end(), name.begin(), name.end());
    return r;
}

TEST_F(RecordTest, FieldRecordsConvertAndAdvanceToTheName) {
    for (auto [sig, kind] : {std::pair{uint16_t{NRT_SIG_FIELD}, uint16_t{NRT_HOST_FIELD}},
                             std::pair{uint16_t{NRT_SIG_SHARED_FIELD}, uint16_t{NRT_HOST_SHARED_FIELD}}}) {
        std::vector<uint8_t> rec = field_record(sig, 1280, 0x0805, "Bearbeiter");
        const void* p = rec.data();
        NRT_FIELD_RECORD host{};
        ASSERT_EQ(nrt_record_to_host(&p, kind, &host, 1), NRT_OK);
        EXPECT_EQ(host.signature, sig);
        EXPECT_EQ(host.data_type, 1280);
        EXPECT_EQ(host.flags, 0x0805);
        // With advance set, the pointer has moved past the fixed part to the name, which has no
        // terminator, so name_length bounds it.
        EXPECT_EQ(std::string(static_cast<const char*>(p), host.name_length), "Bearbeiter");

        const void* q = rec.data();
        ASSERT_EQ(nrt_record_to_host(&q, kind, &host, 0), NRT_OK);
        EXPECT_EQ(q, rec.data()) << "without advance the pointer stays";
    }
}

TEST_F(RecordTest, RefusesRecordsThatDoNotFit) {
    // "Name" with -2 states 12 bytes, leaving 2 for a name of 4. The empty name with -4 states 6,
    // less than the fixed 10.
    struct Case {
        const char* name;
        std::vector<uint8_t> rec;
        uint16_t kind;
    } cases[] = {
        {"unknown kind", field_record(NRT_SIG_FIELD, 1, 0, "A"), 7},
        {"signature of the other kind", field_record(NRT_SIG_SHARED_FIELD, 1, 0, "A"), NRT_HOST_FIELD},
        {"name longer than the record", field_record(NRT_SIG_FIELD, 1, 0, "Name", -2), NRT_HOST_FIELD},
        {"length below the fixed part", field_record(NRT_SIG_FIELD, 1, 0, "", -4), NRT_HOST_FIELD},
    };
    for (const Case& c : cases) {
        const void* p = c.rec.data();
        NRT_FIELD_RECORD host{};
        EXPECT_EQ(nrt_record_to_host(&p, c.kind, &host, 1), NRT_ERR_INVALID_ARGUMENT) << c.name;
        // A refused record must not move the caller's pointer, even with advance set.
        EXPECT_EQ(p, c.rec.data()) << c.name;
    }
    const void* none = nullptr;
    NRT_FIELD_RECORD host{};
    EXPECT_EQ(nrt_record_to_host(&none, NRT_HOST_FIELD, &host, 1), NRT_ERR_INVALID_ARGUMENT);
}

} // namespace
