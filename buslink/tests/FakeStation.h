#pragma once

#include "FakePort.h"

#include <array>
#include <deque>
#include <functional>
#include <utility>

namespace buslink::test {

// A command station behind a fake port: answers frame and identity requests, loco commands
// and bus writes as they arrive, from its own image and slot tables.
struct FakeStation {
    int frameSize = 418;
    bool silent = false;
    bool ignoresRegisters = false;   // writes to registers 104..106 are answered but not taken
    std::array<uint8_t, 226> sx{};
    std::array<std::array<uint8_t, 96>, 2> slots{};
    uint8_t nextSlotAnswer = 0;
    std::vector<std::vector<uint8_t>> commands;   // 0x79 commands and bus writes received
    // What becomes of a bus write (bus, address, value) it answers: 0 taken at once, -1 lost
    // (it goes into `dropped`, not into `commands`, and the bus keeps its byte), n > 0 taken
    // but shown on the bus only from the n-th frame request from now. A write held back
    // reaches the bus before every write after it (in the order they came).
    std::function<int(int, int, int)> fate;
    std::vector<std::vector<uint8_t>> dropped;
    struct HeldWrite {
        std::vector<uint8_t> msg;
        int frames = 0;
    };
    std::deque<HeldWrite> held;
    std::vector<uint8_t> pending;
    platform::FakeClock *clock = nullptr;   // when set, each frame takes 20 ms on the line

    // The bus writes received for addresses first..last of one bus, as (address, value).
    std::vector<std::pair<int, int>> writesTo(int bus, int first, int last) const
    {
        std::vector<std::pair<int, int>> writes;
        for (auto &c : commands)
            if (c[0] == bus && c[1] >= 0x80 + first && c[1] <= 0x80 + last)
                writes.emplace_back(c[1] - 0x80, c[2]);
        return writes;
    }

    void attach(FakePeer &peer)
    {
        peer.onWrite = [this](FakePeer &p, const std::vector<uint8_t> &bytes) { receive(p, bytes); };
    }
    // The cyclic image; a frameSize other than 322 or 418 gives a broken frame of that length.
    std::vector<uint8_t> frame() const
    {
        std::vector<uint8_t> f(slots[0].begin(), slots[0].end());
        if (frameSize == 418)
            f.insert(f.end(), slots[1].begin(), slots[1].end());
        f.insert(f.end(), sx.begin(), sx.end());
        if (frameSize != 322 && frameSize != 418)
            f.resize(size_t(frameSize > 0 ? frameSize : 0));
        return f;
    }
    void receive(FakePeer &p, const std::vector<uint8_t> &bytes)
    {
        pending.insert(pending.end(), bytes.begin(), bytes.end());
        for (;;) {
            if (pending.empty())
                return;
            uint8_t b = pending[0];
            size_t need = b == 0x78 ? 2 : b == 0x81 ? 1 : b == 0x79 ? 5 : (b == 0 || b == 1) ? 3 : 1;
            if (pending.size() < need)
                return;
            std::vector<uint8_t> msg(pending.begin(), pending.begin() + long(need));
            pending.erase(pending.begin(), pending.begin() + long(need));
            if (silent)
                continue;
            if (b == 0x78) {
                for (HeldWrite &h : held)
                    --h.frames;
                while (!held.empty() && held.front().frames <= 0) {
                    onTheBus(held.front().msg);
                    held.pop_front();
                }
                if (clock)
                    clock->advance(20);
                p.say(frame());
            } else if (b == 0x81) {
                p.say({1, 2, 3, 4, 5, 2, 7});
            } else if (b == 0x79) {
                commands.push_back(msg);
                p.say({msg[1] == 1 ? nextSlotAnswer : uint8_t(0)});
            } else if (b == 0 || b == 1) {
                const int f = fate ? fate(b, msg[1] - 0x80, msg[2]) : 0;
                if (f < 0) {
                    dropped.push_back(msg);
                } else {
                    commands.push_back(msg);
                    if (f > 0 || !held.empty())
                        held.push_back({msg, f});
                    else
                        onTheBus(msg);
                }
                p.say({0});
            }
        }
    }
    // A bus write the bus shows.
    void onTheBus(const std::vector<uint8_t> &msg)
    {
        const int b = msg[0], a = msg[1] - 0x80;
        uint8_t v = msg[2];
        // A register transfer asked for by bit 7 of register 106 is taken at once.
        if (b == 0 && a == 106)
            v &= 0x7F;
        const bool kept = ignoresRegisters && b == 0 && a >= 104 && a <= 106;
        if (a >= 0 && a < 112 && !kept)
            sx[size_t(b == 0 ? a : 113 + a)] = v;
        else if (b == 0 && a == 127)
            sx[112] = msg[2];
    }
};

// A station on COM 1 carrying bus lines 0 and 1, opened and answering.
struct StationRig : LinkRig {
    FakeStation station;
    explicit StationRig(int frameSize = 418, bool open = true)
    {
        station.frameSize = frameSize;
        mapLine(0, 1, kRowStation);
        mapLine(1, 1, kRowStation);
        station.attach(peer(1));
        if (open)
            openAndAnswer();
    }
    void openAndAnswer()
    {
        link.OpenAllSerialPorts();
        link.PollSerialPorts();   // takes the first frame
        peer(1).take();
    }
    // One pass that takes a frame and one that takes the answer to what followed it.
    void cycle()
    {
        link.PollSerialPorts();
        link.PollSerialPorts();
    }
};

} // namespace buslink::test
