# Test cases of the shared suites that state Linux behaviour which Windows
# rightly does otherwise; they are left out of the Windows run, each for the
# reason given. The Windows behaviour is tested instead by the *_win_test.cpp
# files beside each suite.

set(QUILLANE_WINDOWS_SKIP_app_core_tests
  # Windows files have no POSIX permission bits (a read-only file is still refused).
  IniFile.TheReplacedFileKeepsItsPermissions
  # The system's reason differs ("Path not found"); fileio_win_test.cpp covers it.
  IniFile.ARefusedWriteRaisesAndLeavesNoTemporaryFile)

set(QUILLANE_WINDOWS_SKIP_spreadsheet_tests
  # Their expected names and log are UTF-8, the Linux program's text; on
  # Windows text is in the ANSI code page (windows_batches_cli checks the
  # realistic fixture converted to it).
  CsvSourceTest.FieldsAndLines
  CsvSourceTest.ACsvFileLoadsWithTheWorkbooksRules
  LoaderFixturesTest.RealisticWorkbookMatchesTheScriptsOwnReading)

set(QUILLANE_WINDOWS_SKIP_text_tests
  # Code page 0 is the ANSI code page (1252 here), not UTF-8, and conversion
  # uses best-fit replacements: see codepage_win_test.cpp.
  CodePage.*)

set(QUILLANE_WINDOWS_SKIP_xls_tests
  # Windows drops trailing blanks from file names, so the untrimmed name opens.
  XLSRead.FileNameIsUsedUntrimmed
  # Opening a folder fails with "Permission denied" there, not "Is a directory".
  XLSRead.MissingFileGivesTheSystemsError
  # Code page 0 is the ANSI code page (1252 here), not UTF-8.
  XLSRead.SharedStringsFollowTheCodepage
  IndexAndWalk/FixtureTest.LookupsGiveTheirValues/*
  # A bare stream is opened exclusively, which Windows enforces: the
  # comparison's second reader of the same file is refused.
  Equivalence.EveryFixture
  Equivalence.DamagedFixtures)
