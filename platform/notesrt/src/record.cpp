// Host forms of design records.
#include "internal.h"

using namespace nrt;

// Copies the fixed part of a packed field record into a host struct, member by member, after
// checking that the signature fits the requested kind and that the name fits the record; on
// failure neither out nor *record changes.
NRT_STATUS nrt_record_to_host(const void** record, uint16_t kind, void* out, NRT_BOOL advance) {
    return api("record_to_host", [&]() -> NRT_STATUS {
        if (!record || !*record || !out) return NRT_ERR_INVALID_ARGUMENT;
        uint16_t expected = 0;
        if (kind == NRT_HOST_FIELD)
            expected = NRT_SIG_FIELD;
        else if (kind == NRT_HOST_SHARED_FIELD)
            expected = NRT_SIG_SHARED_FIELD;
        else
            return NRT_ERR_INVALID_ARGUMENT;
        const auto* p = static_cast<const uint8_t*>(*record);
        NRT_FIELD_RECORD r;
        r.signature = rd16(p);
        r.length = rd16(p + 2);
        if (r.signature != expected || r.length < NRT_FIELD_RECORD_SIZE) return NRT_ERR_INVALID_ARGUMENT;
        r.data_type = rd16(p + 4);
        r.flags = rd16(p + 6);
        r.name_length = rd16(p + 8);
        if (r.name_length > r.length - NRT_FIELD_RECORD_SIZE) return NRT_ERR_INVALID_ARGUMENT;
        std::memcpy(out, &r, sizeof r);
        // Moves past the fixed part, not by r.length, so *record is left at the bytes that follow
        // it.
        if (advance) *record = p + NRT_FIELD_RECORD_SIZE;
        return NRT_OK;
    });
}
