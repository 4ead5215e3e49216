#pragma once
// Fixtures for tests that need real databases: a temp folder removed at the
// end, the process's private embedded engine, and fresh databases made from
// the scripts in db/ (each a copy of a set made once per version of the
// scripts and per day, kept in the temp folder for every test process).

#include <filesystem>
#include <memory>
#include <string>

#include "core/database_files.h"
#include "framework/data/firebird/database.h"

namespace tolv::testing {

//! A fresh folder under the system temp folder, removed with its contents.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& Path() const { return m_path; }
    std::string File(const std::string& name) const { return (m_path / name).string(); }

private:
    std::filesystem::path m_path;
};

//! Makes the embedded engine's private root once per process.
void EnsureEmbeddedEngine();

//! The repository's root folder.
std::string SourceDir();

//! The repository's db/ folder.
std::string SchemaDir();

//! An empty database (no tables) in `folder`.
fw::data::fb::Attachment CreateEmptyDatabase(const std::string& path);

//! The module's three databases made fresh from db/ (with the demo data set
//! unless told otherwise) in their own temp folder.
class TestDatabases {
public:
    explicit TestDatabases(bool demo = true);
    //! Copies of `modelo`'s three databases in a temp folder of their own:
    //! a test binary makes its fresh databases once and hands each test a copy.
    static std::unique_ptr<TestDatabases> CopiaDe(const TestDatabases& modelo);
    const DatabasePaths& Paths() const { return m_paths; }
    //! The day the demo rows are dated from ("YYYY-MM-DD", the CURRENT_DATE
    //! they were made on): not today once midnight passed after they were taken.
    const std::string& Dia() const { return m_dia; }
    fw::data::fb::Attachment ConnectMain() const { return fw::data::fb::Attachment::Connect({.database = m_paths.main}); }
    fw::data::fb::Attachment ConnectLog() const { return fw::data::fb::Attachment::Connect({.database = m_paths.log}); }
    fw::data::fb::Attachment ConnectPhoto() const { return fw::data::fb::Attachment::Connect({.database = m_paths.photo}); }

private:
    struct Copia {};
    explicit TestDatabases(Copia) {}
    TempFolder m_folder;
    DatabasePaths m_paths;
    std::string m_dia;
};

}  // namespace tolv::testing
