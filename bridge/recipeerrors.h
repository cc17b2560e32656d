// SPDX-License-Identifier: Apache-2.0
// Why a recipe failed, as register 103 of a unit says it: the one table of the codes, which the
// README's table is written from (a test holds the two together).
#pragma once

#include <array>
#include <cstdint>

enum class RecipeError : uint16_t {
    None = 0,
    NoRecipe = 1,  // no file N.dat in the recipe folder, or no folder
    BadRecipe = 2, // N.dat is there but no parameter file
    NotOnline = 3, // the sensor is not online
    QueueFull = 4, // the sensor's commands are queued up to the limit
    NoAnswer = 5,  // the sensor did not take the set: a frame went unanswered
    ReadBack = 6,  // the set read back differs from the recipe
};

struct RecipeErrorRow {
    RecipeError code;
    const char* meaning; // the README's words for it
};

inline constexpr std::array kRecipeErrors = {
    RecipeErrorRow{RecipeError::None, "none: the recipe is in force (or none was asked for yet)"},
    RecipeErrorRow{RecipeError::NoRecipe,
                   "no recipe N: the recipe folder has no file N.dat (or no folder is set)"},
    RecipeErrorRow{RecipeError::BadRecipe, "recipe N is no parameter file (the log names the line)"},
    RecipeErrorRow{RecipeError::NotOnline, "the sensor is not online: nothing was sent"},
    RecipeErrorRow{RecipeError::QueueFull, "the sensor has 8 commands waiting: nothing was sent"},
    RecipeErrorRow{RecipeError::NoAnswer, "the sensor stopped answering while the recipe was sent"},
    RecipeErrorRow{RecipeError::ReadBack,
                   "the set read back differs from the recipe (the event names the words)"},
};

struct CommandOutcome;
struct RecipesConfig;

// The code of a recipe's outcome in the sensor's command engine.
RecipeError RecipeErrorOf(const CommandOutcome& outcome);
// The code of recipe N whose file could not be loaded: not there, or no parameter file.
RecipeError RecipeFileError(const RecipesConfig& recipes, int n);
