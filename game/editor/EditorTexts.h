/*
 * Gives names to the integer keys of the editor's texts, which ImportDialog passes to L_STR and
 * PngCanvas stores as an import error. Values are spelled out because they have gaps, and 0 must
 * stay unused, since PngImport starts with error 0 for no error.
 */
#pragma once

namespace game {

// The string-table keys of the editor's texts.
enum kEditorText : int {
    kTextChooseColor = 63,
    kTextAddAnimations = 64,
    kTextMovePosition = 65,
    kTextNextStep = 66,
    kTextCutPieces = 67,
    kTextNext = 181,
    kTextPlay = 182,
    kTextTooFewBlocks = 183,
    kTextAutoCutFailed = 184,
    kTextNotMarked = 185,
    kTextTooFewPieces = 186,
    kTextPieceTooTall = 187,
    kTextDeleteTitle = 196,
    kTextDeleteFrameQuestion = 198,
    kTextDeleteButton = 199,
    kTextCancelButton = 200,
    kTextOffBoard = 600,
    kTextImportTitle = 603,
    kTextImportReplace = 604,
    kTextImportNotPng = 605,
    kTextImportTooLarge = 606,
    kTextImportEmpty = 607,
    kTextExported = 608,
    kTextExportFailed = 609,
    kTextImportUnreadable = 610,
    kTextExportEmpty = 611,
};

} // namespace game
