#pragma once

// The built-in German catalogue as data: group rows, prompts and command rows.
namespace schededit::table {

// A number written into a limit or prompt that stands for the object capacity.
inline constexpr int kCapacity = -1;
inline constexpr const char *kCapacityText = nullptr;

struct GroupRow {
    char letter;
    const char *name;
    int key;
    const char *description;
};

struct PromptRow {
    const char *before;
    int number; // joined between the texts; 0: none, kCapacity: the object capacity
    const char *after;
};

struct LimitParameter {
    const char *label = nullptr; // nullptr: the parameter does not exist
    const char *lowest = nullptr;
    const char *highest = nullptr; // kCapacityText: the object capacity
    int prompt = 0;                // 1..80
};

struct ListParameter {
    const char *label = nullptr;
    int valueKind = 0; // 0: free entry
    int prompt = 0;
};

struct CommandRow {
    const char *code;
    int id;
    const char *name;
    int key;
    LimitParameter p1;
    ListParameter p2;
    LimitParameter p3;
    bool optional;
    bool thenElse;
    int mask;
};

extern const GroupRow kGroupRows[26];
extern const PromptRow kPromptRows[80];
extern const CommandRow kCommandRows[136];

// The built-in row of a command, or nullptr.
const CommandRow *findCommandRow(char group, char command);

} // namespace schededit::table
