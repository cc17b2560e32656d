// SPDX-License-Identifier: Apache-2.0
#include "bridge/recipeerrors.h"

#include "bridge/recipes.h"
#include "bridge/sensorcommands.h"

#include <filesystem>

// Turns a failed recipe into its register code: RecipeErrorOf for one that went through the
// command engine, RecipeFileError for one whose file did not load.
RecipeError RecipeErrorOf(const CommandOutcome& outcome) {
    if (outcome.ok) return RecipeError::None;
    switch (outcome.failure) {
    case CommandFailure::NotOnline:
        return RecipeError::NotOnline;
    case CommandFailure::Busy:
        return RecipeError::QueueFull;
    case CommandFailure::NotTaken:
        return RecipeError::ReadBack;
    case CommandFailure::None:
    case CommandFailure::Refused:
    case CommandFailure::Exchange:
        break;
    }
    return RecipeError::NoAnswer;
}

RecipeError RecipeFileError(const RecipesConfig& recipes, int n) {
    if (recipes.folder.empty()) return RecipeError::NoRecipe;
    std::error_code ec;
    const auto path = std::filesystem::path(recipes.folder) / (std::to_string(n) + ".dat");
    // Only for use after a failed load: a file that exists counts as bad without being opened.
    // With ec, a file system error yields NoRecipe, not an exception.
    return std::filesystem::is_regular_file(path, ec) ? RecipeError::BadRecipe : RecipeError::NoRecipe;
}
