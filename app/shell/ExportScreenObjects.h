// The objects that live beside the export screen for the whole run, one of each: the two
// parser registries, the file dialog, the desktop services the imports use and the names
// file remembered in the per-user folder, the memory of entries sent, and the parts of the
// last import still to go. Destroyed when the program ends.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/CsvParserRegistry.h"
#include "app/core/SentEntriesStore.h"
#include "app/core/XmlParserRegistry.h"
#include "app/platform/IClipboard.h"
#include "app/platform/IFileChooser.h"
#include "app/shell/ImportActions.h"
#include "app/shell/RemainingParts.h"

namespace vemra::tallymark::scenes {

struct ExportScreenObjects {
    // Made by ExportScene::init(), over the process's names table.
    std::unique_ptr<tallymarker::parsers::CsvParserRegistry> csvRegistry;
    std::unique_ptr<tallymarker::parsers::XmlParserRegistry> xmlRegistry;
    // The platform's own services unless a test puts others in.
    std::unique_ptr<platform::IFileChooser> fileChooser;
    std::function<std::unique_ptr<platform::IClipboard>()> openClipboard;
    std::function<void(const std::string& text, const std::string& title)> showMessageBox;
    // In the engine's writable directory; none when the program has no file service.
    std::unique_ptr<RememberedNames> rememberedNames;
    std::function<engine::QuestionAnswer(const engine::Question& question)> askQuestion;
    // In the per-user folder, read on first use, so once a run; none without a file service.
    std::unique_ptr<tallymarker::data::SentEntriesStore> sentEntries;
    // Read from the settings file in the per-user folder for every import.
    std::function<std::size_t()> partSize;
    // The computer's clock.
    std::function<tallymarker::data::SentTime()> now;
    // What the last import left for the "Next part" item.
    RemainingParts remainingParts;
};

// Created with the platform's file dialog, clipboard and message boxes on first use.
ExportScreenObjects& exportScreenObjects();

// The import actions over the process's objects and names table. Needs the registries.
ImportActions exportScreenImportActions();

}  // namespace vemra::tallymark::scenes
