// Fonts, pens and brushes keep their attributes in one record and replace it
// whole, so that one comparison tells whether a setter changed anything.
#pragma once

#include <type_traits>
#include <utility>

// A copy of record with one member set to value.
template <typename Record, typename Value>
Record WithMember(Record record, Value Record::*member, std::type_identity_t<Value> value)
{
    record.*member = std::move(value);
    return record;
}
