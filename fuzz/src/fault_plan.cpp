/*
 * Decodes input bytes into the platform a run meets, hands it to the simulator and keeps in
 * PlatformPlan what the checks later consult. All decoders draw from one reader, so adding,
 * dropping or reordering a read changes what every later byte of a stored input means. Interfaces
 * come in runs that share a path shape and faults, while plan.nextSerial keeps their paths
 * distinct.
 */
#include "fault_plan.h"

#include <string>

namespace {

struct PathShape {
    size_t length;
    char fill;
    bool directives;
};

// One byte gives both the length case (low three bits) and the directives flag (top bit): 0x85
// selects case 5, length 280, with directives.
PathShape pathShape(ByteReader& r) {
    const uint8_t shape = r.u8();
    PathShape out{};
    switch (shape % 8) {
    case 4: out.length = 279; break;  // fills completeDeviceName exactly
    case 5: out.length = 280; break;  // one too many
    case 6: out.length = 281; break;
    case 7: out.length = 282 + r.u16() % 1800; break;
    default: out.length = 20 + r.u8() % 60; break;
    }
    const uint8_t fill = r.u8();
    // A zero fill would put NULs inside the path, so it becomes 'x'.
    out.fill = fill ? static_cast<char>(fill) : 'x';
    out.directives = (shape & 0x80) != 0;  // must come out as they are
    return out;
}

// A path of the shape, unique among the plan's paths.
std::string devicePath(const PathShape& shape, PlatformPlan& plan) {
    // The length is only padded up to, never cut down to, so the serial survives even when the
    // prefix is longer than the shape asks.
    std::string path = "\\\\?\\fuzz#" + std::to_string(plan.nextSerial++) + "#";
    if (shape.directives) path += "%s%n%d%";
    if (path.size() < shape.length) path.append(shape.length - path.size(), shape.fill);
    return path;
}

sim::InterfaceSpec interfaceSpec(ByteReader& r, const PathShape& shape, PlatformPlan& plan) {
    sim::InterfaceSpec member;
    const uint8_t flags = r.u8();
    // Each fault needs both bits of its pair set, so a zero byte gives a present, readable
    // interface that opens.
    member.present = (flags & 0x03) != 0x03;
    member.detailReadable = (flags & 0x0C) != 0x0C;
    member.opens = (flags & 0x30) != 0x30;
    if ((flags >> 6) == 3) member.enumError = decodeErrorCode(r);
    member.devicePath = devicePath(shape, plan);

    const DWORD trueSize = kDetailPathOffset + static_cast<DWORD>(member.devicePath.size()) + 1;
    const uint8_t size = r.u8();
    switch (size % 8) {
    case 6: member.reportedDetailSize = r.u8() % 8; break;  // smaller than a header and a path
    case 7: {
        const int delta = static_cast<int8_t>(r.u8());
        // The delta runs from -128 to 127 and the result is held at 1 or more: a true size of 30
        // with delta -40 reports 1.
        member.reportedDetailSize = static_cast<DWORD>(
            static_cast<int>(trueSize) + delta > 0 ? static_cast<int>(trueSize) + delta : 1);
        break;
    }
    default: break;
    }
    // 0xFF also lands in case 7, which has already consumed its delta byte; this overrides that
    // result.
    if (size == 0xFF) member.reportedDetailSize = trueSize + r.u16();  // generous
    return member;
}

}  // namespace

// Never returns 0, which the plan uses to mean no error.
DWORD decodeErrorCode(ByteReader& r) {
    switch (r.u8() % 4) {
    case 0: return ERROR_NO_MORE_ITEMS;
    case 1: return 1 + r.u8();
    case 2: {
        const DWORD code = r.u32();
        return code ? code : ERROR_GEN_FAILURE;
    }
    default: return 0x80000000u | r.u16();
    }
}

void decodeInterfaces(ByteReader& r, PlatformPlan& plan) {
    plan.interfaces.clear();
    // A byte of 0 gives one run, 3 gives none.
    const unsigned runs = (r.u8() + 1) % 4;  // one interface by default
    for (unsigned run = 0; run < runs; ++run) {
        const uint8_t runShape = r.u8();
        size_t length = 1;
        if (runShape >= 248)
            length = 100 + r.u16() % 300;  // enough to meet the scan's bound
        else if (runShape >= 224)
            length = 2 + runShape % 8;
        const PathShape shape = pathShape(r);
        const sim::InterfaceSpec first = interfaceSpec(r, shape, plan);
        plan.interfaces.push_back(first);
        for (size_t k = 1; k < length; ++k) {
            // Copies keep the first member's faults and reported size; only the path is new.
            sim::InterfaceSpec member = first;
            member.devicePath = devicePath(shape, plan);
            plan.interfaces.push_back(member);
        }
    }
    plan.endlessEnumError = r.oneIn(4) ? decodeErrorCode(r) : 0;
    // Setting the low bit keeps a chosen error from being 0.
    plan.getClassDevsError = r.oneIn(16) ? (r.u32() | 1) : 0;

    sim::setInterfaces(plan.boardClass, plan.interfaces);
    sim::setEndlessEnumError(plan.boardClass, plan.endlessEnumError);
    sim::failGetClassDevs(plan.getClassDevsError);
}

void planExchangeFailure(PlatformPlan& plan, unsigned nth) {
    sim::failExchange(nth, ERROR_GEN_FAILURE);
    // checkExchanges looks here for planned failures, so the set must match what the simulator was
    // told.
    plan.failingExchanges.insert(nth);
}

void decodeExchangeFault(ByteReader& r, PlatformPlan& plan, unsigned next) {
    // Reaches from next to next + 23, so a fault may lie beyond the exchanges actually made.
    const unsigned nth = next + r.u8() % 24;
    const uint8_t kind = r.u8();
    if (kind & 1)
        planExchangeFailure(plan, nth);
    else
        sim::shortenExchange(nth, (kind >> 1) % 4);
}

void decodeBoardTargets(ByteReader& r) {
    switch (r.u8() % 8) {
    case 1: sim::removeI2cTargets(); break;
    case 2: sim::addI2cTarget(r.u16()); break;
    case 3: sim::addI2cTarget(static_cast<uint16_t>(0xA000 | r.u8())); break;
    default: break;
    }
}

void decodePlan(ByteReader& r, PlatformPlan& plan) {
    decodeInterfaces(r, plan);
    const unsigned faults = r.u8() % 6;
    for (unsigned k = 0; k < faults; ++k) decodeExchangeFault(r, plan, 1);
    decodeBoardTargets(r);
}
