#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace busconf {

// The page fields a sequence colours while their register is asked or written; the index
// counts within the group (channel 0..19, header row 0..2, count row 0..1, position 0..47).
enum class MarkedField : uint8_t {
    None,
    Version,          // the module version display
    ChannelAddress,
    HeaderAddress,
    ExtraValue,
    CountRow,         // the two count displays of a row of the paired table
    StepValue,
    PositionPattern,
};

// One step of a read or program sequence of a module, run by the bus worker in order.
struct SequenceStep {
    enum Kind : uint8_t {
        Write,        // value to SX address of the current line
        Pause,        // wait ms from the moment the step starts
        Read,         // report SX addresses 0..3 of the current line under tag
        CancelPoint,  // a cancel asked for ends the sequence here
        WaitForValue, // until SX address holds value (reported under tag with D0 = 1) or ms
                      // passed (D0 = 0); then a pause of afterConfirmMs or afterTimeoutMs
        WaitUntil,    // until SX address & mask == value; a cancel ends the sequence, and so
                      // do ms passed (0: no limit), reported under tag with D0 = 0
        Require,      // SX address 1 within value..limit, else reported under tag (D0..D3 as
                      // read) and the sequence ends
        Mark,         // field (index value) coloured while its register is busy (limit 1) or
                      // back to its colour (limit 0)
    };
    Kind kind = Pause;
    int address = 0;
    int value = 0;
    int64_t ms = 0;
    int tag = 0;
    int64_t afterConfirmMs = 0;
    int64_t afterTimeoutMs = 0;
    int mask = 0xFF;
    int limit = 0;
    MarkedField field = MarkedField::None;
    bool operator==(const SequenceStep &) const = default;
};

// What a Read step saw: D0..D3.
struct SequenceAnswer {
    int tag = 0;
    std::array<int, 4> d{};
};

// What a module operation is for, as the user started it: a read (of the page, into a file or
// a dialog), a programming run, or a live command (drive, live adjustment). A sequence stopped
// midway is reported as its job, whichever step it stood at: a read also writes register
// numbers, and a programming run also waits.
enum class SequenceJob : uint8_t { Command, Read, Program };

// Where a sequence stopped because the interface of its bus line no longer answered: its job
// and the register it last named (0: none).
struct SequenceStop {
    SequenceJob job = SequenceJob::Command;
    int reg = 0;
    // A value (not a register number) reached the module before the stop: a programming run
    // changed something.
    bool valueWritten = false;
    bool operator==(const SequenceStop &) const = default;
};

// The steps of one module operation and the small builders the module types share.
class ModuleSequence {
public:
    ModuleSequence &setJob(SequenceJob job)
    {
        m_job = job;
        return *this;
    }
    SequenceJob job() const { return m_job; }

    // SX address := value, then a pause of ms (none when 0).
    ModuleSequence &write(int address, int value, int64_t ms)
    {
        m_steps.push_back({SequenceStep::Write, address, value & 0xFF, 0, 0});
        if (ms > 0)
            pause(ms);
        return *this;
    }
    ModuleSequence &pause(int64_t ms)
    {
        m_steps.push_back({SequenceStep::Pause, 0, 0, ms, 0});
        return *this;
    }
    ModuleSequence &read(int tag)
    {
        m_steps.push_back({SequenceStep::Read, 0, 0, 0, tag});
        return *this;
    }
    // A register asked: its number to SX address 0, the pause, then the answer under tag.
    // A field given is coloured from before the write until the pause has passed.
    ModuleSequence &askRegister(int reg, int64_t ms, int tag, MarkedField field = MarkedField::None, int index = 0)
    {
        mark(field, index, true);
        write(0, reg, ms);
        mark(field, index, false);
        return read(tag);
    }
    // Colours a field (on) or gives it its colour back; nothing for MarkedField::None.
    ModuleSequence &mark(MarkedField field, int index, bool on)
    {
        if (field == MarkedField::None)
            return *this;
        SequenceStep step{SequenceStep::Mark, 0, index, 0, 0};
        step.limit = on ? 1 : 0;
        step.field = field;
        m_steps.push_back(step);
        return *this;
    }
    // Registers first..last asked in turn, a cancel point after each; a field given is
    // coloured with the index reg - first.
    ModuleSequence &askRegisters(int first, int last, int64_t ms, MarkedField field = MarkedField::None)
    {
        for (int reg = first; reg <= last; ++reg)
            askRegister(reg, ms, reg, field, reg - first).cancelPoint();
        return *this;
    }
    // A register written: its number to SX address 0, its value to SX address 1, each with
    // its pause, then a cancel point.
    ModuleSequence &writeRegister(int reg, int value, int64_t regMs, int64_t valueMs)
    {
        write(0, reg, regMs).write(1, value, valueMs);
        return cancelPoint();
    }
    ModuleSequence &waitForValue(int address, int value, int64_t timeoutMs, int tag, int64_t afterConfirmMs,
                                 int64_t afterTimeoutMs)
    {
        m_steps.push_back({SequenceStep::WaitForValue, address, value, timeoutMs, tag, afterConfirmMs, afterTimeoutMs});
        return *this;
    }
    ModuleSequence &waitUntil(int address, int value, int mask, int64_t timeoutMs, int tag)
    {
        SequenceStep step{SequenceStep::WaitUntil, address, value, timeoutMs, tag};
        step.mask = mask;
        m_steps.push_back(step);
        return *this;
    }
    // The answer on SX address 1 must lie within min..max (a module version).
    ModuleSequence &require(int min, int max, int tag)
    {
        SequenceStep step{SequenceStep::Require, 1, min, 0, tag};
        step.limit = max;
        m_steps.push_back(step);
        return *this;
    }
    ModuleSequence &append(const ModuleSequence &other)
    {
        m_steps.insert(m_steps.end(), other.m_steps.begin(), other.m_steps.end());
        return *this;
    }
    ModuleSequence &cancelPoint()
    {
        m_steps.push_back({SequenceStep::CancelPoint, 0, 0, 0, 0});
        return *this;
    }

    const std::vector<SequenceStep> &steps() const { return m_steps; }
    bool empty() const { return m_steps.empty(); }

    // The field each answer fills, by the answer's tag: the field coloured while the register
    // answering under that tag was asked. Answers of registers without a field are not listed.
    std::map<int, std::pair<MarkedField, int>> answerFields() const
    {
        std::map<int, std::pair<MarkedField, int>> fields;
        std::optional<std::pair<MarkedField, int>> asked;
        for (const SequenceStep &step : m_steps) {
            if (step.kind == SequenceStep::Mark && step.limit)
                asked = std::pair{step.field, step.value};
            else if (step.kind == SequenceStep::CancelPoint || (step.kind == SequenceStep::Write && step.address != 0))
                asked.reset();   // a register written, not asked, or the next one's turn
            else if (step.kind == SequenceStep::Read) {
                if (asked)
                    fields[step.tag] = *asked;
                asked.reset();
            }
        }
        return fields;
    }

private:
    std::vector<SequenceStep> m_steps;
    SequenceJob m_job = SequenceJob::Command;
};

} // namespace busconf
