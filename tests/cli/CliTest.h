/*
 * Gives each command test an empty folder of its own, made in SetUp and removed with its contents
 * in TearDown; Write puts files in it, and Cli runs the tool with Args appended unquoted, so
 * callers quote paths.
 */
#pragma once
// A scratch folder per test for driving rastelle-cli, removed afterwards.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/Files.h"
#include "tests/support/RunCommand.h"

namespace rastelle {

namespace fs = std::filesystem;
using testing::RunCommand;
using testing::ShellQuote;

const std::string kCli = RASTELLE_BIN_DIR "/rastelle-cli";

class CliTest : public ::testing::Test {
 protected:
  void SetUp() override {
    FDir = fs::path(TempPath()) / ("rastelle_cli_" + std::to_string(::getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same pid and test name left behind.
    fs::remove_all(FDir);
    fs::create_directories(FDir);
  }
  void TearDown() override { fs::remove_all(FDir); }
  std::string Write(const std::string& Name, const std::string& Data) {
    const std::string p = (FDir / Name).string();
    std::ofstream(p, std::ios::binary) << Data;
    return p;
  }
  testing::TCommandResult Cli(const std::string& Args) { return RunCommand(ShellQuote(kCli) + " " + Args); }
  fs::path FDir;
};

}  // namespace rastelle
