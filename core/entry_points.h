// Every entry point the plug-in exports, by the names the host looks up. The files that define
// them include this header, so a definition that drifts from its declaration does not compile,
// and plug-in code and tests that call an entry point by name declare it nowhere else.
#pragma once

#include <string>

#include "core/export.h"
#include "host/api/features.h"
#include "host/api/job_output.h"

// Start-up and the main window's buttons (core/).
PLUGIN_EXPORT int InitializeProductPlugin(AttributeMap* arguments, int stage);
PLUGIN_EXPORT void PrintButtonInvocation();
PLUGIN_EXPORT void WriteQueueSettings();

// Ticket and page-device callbacks (ticket/); only the builder or the feature list is used.
PLUGIN_EXPORT void JobTypePTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void ClientDefaultPTKTCallback(void* context, JobTicketBuilder* builder,
                                             void* reserved);
PLUGIN_EXPORT void OperationAttributesPTKTCallback(void* context, JobTicketBuilder* builder,
                                                   void* reserved);
PLUGIN_EXPORT void ClientDefaultPSCallback(MasterFeatureList* features, std::string& out);
PLUGIN_EXPORT void TransSepPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void CoversPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void InsertsPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void ExceptionsPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void JobTypeSetup();

// Finishing, offset, shifts, separators and colour in the ticket (ticket/).
PLUGIN_EXPORT void FinishingDefaultPTKTCallback(void* context, JobTicketBuilder* builder,
                                                void* reserved);
PLUGIN_EXPORT void OffsetPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void ImageShiftPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void TabShiftPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void ExceptionsTabShiftPTKTCallback(void* context, JobTicketBuilder* builder,
                                                  void* reserved);
PLUGIN_EXPORT void SepPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);
PLUGIN_EXPORT void sRGBNeutralGraysPTKTCallback(void* context, JobTicketBuilder* builder,
                                                void* reserved);
PLUGIN_EXPORT void CMYKPTKTCallback(void* context, JobTicketBuilder* builder, void* reserved);

// The ticket loader and the ticket load, save and defaults dialogs (ticket/).
PLUGIN_EXPORT int PTKTJobTicketLoader(void* context, bool includeInstallable);
PLUGIN_EXPORT void InvokeLoadJobTicketDialog();
PLUGIN_EXPORT void LoadJobTicketOKCB();
PLUGIN_EXPORT void LoadJobTicketCancelCB();
PLUGIN_EXPORT void InvokeSaveJobTicketDialog();
PLUGIN_EXPORT void SaveJobTicketOKCB();
PLUGIN_EXPORT void SaveJobTicketCancelCB();
PLUGIN_EXPORT void InvokeFeatureDefaults();
PLUGIN_EXPORT void ValidateTextEntry();

// Dialog transactions, three a dialog, and the colour summary (dialogs/dialog_transactions.cpp).
PLUGIN_EXPORT void InvokeSecureDialog();
PLUGIN_EXPORT void SecureDialogOK();
PLUGIN_EXPORT void SecureDialogCancel();
PLUGIN_EXPORT void InvokeDelayDialog();
PLUGIN_EXPORT void DelayDialogOK();
PLUGIN_EXPORT void DelayDialogCancel();
PLUGIN_EXPORT void InvokeSavedJobDialog();
PLUGIN_EXPORT void SavedJobDialogOK();
PLUGIN_EXPORT void SavedJobDialogCancel();
PLUGIN_EXPORT void InvokeSeparatorDialog();
PLUGIN_EXPORT void SeparatorDialogOK();
PLUGIN_EXPORT void SeparatorDialogCancel();
PLUGIN_EXPORT void InvokeSeparatorsDialog();
PLUGIN_EXPORT void SeparatorDialogOk();
PLUGIN_EXPORT void SeparatorsDialogCancel();
PLUGIN_EXPORT void InvokeTransSeparatorDialog();
PLUGIN_EXPORT void TransSeparatorDialogOK();
PLUGIN_EXPORT void TransSeparatorDialogCancel();
PLUGIN_EXPORT void InvokeSingleStapleDialog();
PLUGIN_EXPORT void SingleStapleDialogOK();
PLUGIN_EXPORT void SingleStapleDialogCancel();
PLUGIN_EXPORT void InvokeDualStapleDialog();
PLUGIN_EXPORT void DualStapleDialogOK();
PLUGIN_EXPORT void DualStapleDialogCancel();
PLUGIN_EXPORT void InvokeFourStapleDialog();
PLUGIN_EXPORT void FourStapleDialogOK();
PLUGIN_EXPORT void FourStapleDialogCancel();
PLUGIN_EXPORT void InvokeTwoHolePunchDialog();
PLUGIN_EXPORT void TwoHolePunchDialogOK();
PLUGIN_EXPORT void TwoHolePunchDialogCancel();
PLUGIN_EXPORT void InvokeThreeHolePunchDialog();
PLUGIN_EXPORT void ThreeHolePunchDialogOK();
PLUGIN_EXPORT void ThreeHolePunchDialogCancel();
PLUGIN_EXPORT void InvokeFourHolePunchDialog();
PLUGIN_EXPORT void FourHolePunchDialogOK();
PLUGIN_EXPORT void FourHolePunchDialogCancel();
PLUGIN_EXPORT void InvokeCoilPunchDialog();
PLUGIN_EXPORT void CoilPunchDialogOK();
PLUGIN_EXPORT void CoilPunchDialogCancel();
PLUGIN_EXPORT void InvokeFoldingDialog();
PLUGIN_EXPORT void FoldingDialogOK();
PLUGIN_EXPORT void FoldingDialogCancel();
PLUGIN_EXPORT void InvokeBookletOptionsDialog();
PLUGIN_EXPORT void BookletOptionsDialogOK();
PLUGIN_EXPORT void BookletOptionsDialogCancel();
PLUGIN_EXPORT void InvokeOffsetSubsetDialog();
PLUGIN_EXPORT void OffsetSubsetDialogOK();
PLUGIN_EXPORT void OffsetSubsetDialogCancel();
PLUGIN_EXPORT void InvokeColorOptionsDialog();
PLUGIN_EXPORT void ColorOptionsDialogOK();
PLUGIN_EXPORT void ColorOptionsDialogCancel();
PLUGIN_EXPORT void InvokeTextOptionsDialog();
PLUGIN_EXPORT void TextOptionsDialogOK();
PLUGIN_EXPORT void TextOptionsDialogCancel();
PLUGIN_EXPORT void UpdateColorOptionsSummary();

// Paper size dialogs and the media summary (dialogs/paper_size.cpp).
PLUGIN_EXPORT void UpdateMediaSummary();
PLUGIN_EXPORT void InvokeCustomPaperDialog();
PLUGIN_EXPORT void CustomPaperDialogValidate();
PLUGIN_EXPORT void CustomPaperDialogOK();
PLUGIN_EXPORT void CustomPaperDialogCancel();
PLUGIN_EXPORT void InvokeAdvancedPaperDialog();
PLUGIN_EXPORT void AdvancedPaperDialogOK();
PLUGIN_EXPORT void AdvancedPaperDialogCancel();
PLUGIN_EXPORT void ConvertMediaUnits();

// The finishing summary, the square fold and trim dialogs, the trim length and the finishing
// profiles (dialogs/finishing_summary.cpp, square_fold.cpp, trim.cpp, finishing_profiles.cpp).
PLUGIN_EXPORT void UpdateFinishingSummary();
PLUGIN_EXPORT void InvokeSquareFoldDialog();
PLUGIN_EXPORT void SquareFoldSetupOk();
PLUGIN_EXPORT void SquareFoldSetupCancel();
PLUGIN_EXPORT void InvokeTrimSetupDialog();
PLUGIN_EXPORT void TrimSetupOk();
PLUGIN_EXPORT void TrimSetupCancel();
PLUGIN_EXPORT void DefaultTrimLengthSetup();
PLUGIN_EXPORT void TrimLengthAdjustmentSetup();
PLUGIN_EXPORT void TrimLengthInchesAdjustmentSetup();
PLUGIN_EXPORT void TrimUnitsConversion();
PLUGIN_EXPORT void InvokeDFAProfileDialog();
PLUGIN_EXPORT void DFAProfileDialogOK();
PLUGIN_EXPORT void InvokeDFAFinishingDialog();
PLUGIN_EXPORT void DFAFinishingDialogOK();
PLUGIN_EXPORT void DFAFinishingDialogCancel();
PLUGIN_EXPORT void DFAProfileListItemSelected();
PLUGIN_EXPORT void DFAProfileAdd();
PLUGIN_EXPORT void DFAProfileEdit();
PLUGIN_EXPORT void DFAProfileRemove();
PLUGIN_EXPORT void DFAManualDialogOK();
PLUGIN_EXPORT void DFAManualDialogCancel();

// Image shift of the job and of the exception pages (dialogs/image_shift.cpp).
PLUGIN_EXPORT void InvokeImageShiftDialog();
PLUGIN_EXPORT void ImageShiftDialogOk();
PLUGIN_EXPORT void ImageShiftDialogCancel();
PLUGIN_EXPORT void UpdateImageShift();
PLUGIN_EXPORT void UpdateSideValues();
PLUGIN_EXPORT void UpdateImageShiftSummary();
PLUGIN_EXPORT void UpdateJobRefSummary();
PLUGIN_EXPORT void InvokeExcepImageShiftDialog();
PLUGIN_EXPORT void ExcepImageShiftDialogOk();
PLUGIN_EXPORT void ExcepImageShiftDialogCancel();
PLUGIN_EXPORT void UpdateExcepImageShift();
PLUGIN_EXPORT void UpdateExcepSideValues();
PLUGIN_EXPORT void UpdateExcepImageShiftSummary();
PLUGIN_EXPORT void UpdateExcepJobRefiSummary();

// Pre-cut tab set-up dialogs (dialogs/pre_cut_tabs.cpp) and the text margins (dialogs/margins.cpp).
PLUGIN_EXPORT void InvokePreCutTabSetupDialog();
PLUGIN_EXPORT void PreCutTabSetupDialogOk();
PLUGIN_EXPORT void PreCutTabSetupDialogCancel();
PLUGIN_EXPORT void DisplayValues();
PLUGIN_EXPORT void ExceptionsDisplayValues();
PLUGIN_EXPORT void InsertsPreCutTabSetupDialogOk();
PLUGIN_EXPORT void InsertsPreCutTabSetupDialogCancel();
PLUGIN_EXPORT void ExceptionsPreCutTabSetupDialogOk();
PLUGIN_EXPORT void ExceptionsPreCutTabSetupDialogCancel();
PLUGIN_EXPORT void CoverPreCutTabSetupDialogOk();
PLUGIN_EXPORT void CoverPreCutTabSetupDialogCancel();
PLUGIN_EXPORT void UpdateMargins();

// Job-based accounting: the set-up dialog and the print-time prompt (accounting/).
PLUGIN_EXPORT void InvokeAccountingDialog();
PLUGIN_EXPORT void AccountingOK();
PLUGIN_EXPORT void AccountingCancel();
PLUGIN_EXPORT void CheckAccountingSystem();
PLUGIN_EXPORT void PromptTypeCallback();
PLUGIN_EXPORT void SwapJBADefInfoBoxes();
PLUGIN_EXPORT void SwapJBAPromptInfoBoxes();
PLUGIN_EXPORT void EncryptUserID();
PLUGIN_EXPORT void EncryptAcctID();
PLUGIN_EXPORT void EnableAcctSetupOK();
PLUGIN_EXPORT void CheckJBAOKButton();
PLUGIN_EXPORT void JBAAudAcctTypeSet();
PLUGIN_EXPORT void JBAValidateAcctCodes();
PLUGIN_EXPORT void JBACancelCallback();

// LAN fax: recipients and the recipient dialog (fax/recipients.cpp).
PLUGIN_EXPORT void ShowFaxRecipientDialog();
PLUGIN_EXPORT void CancelFaxRecipientDialog();
PLUGIN_EXPORT void EnableRecipientOKTest();
PLUGIN_EXPORT void AddFaxRecipient();
PLUGIN_EXPORT void EditFaxRecipient();
PLUGIN_EXPORT void SaveEntry();
PLUGIN_EXPORT void SelectFaxRecipient();
PLUGIN_EXPORT void RemoveFaxRecipientTest();
PLUGIN_EXPORT void ValidateMailboxEntry();

// LAN fax: phonebook choice and preferences (fax/phonebooks.cpp, fax/printer_manager.cpp).
PLUGIN_EXPORT void SetCurrentPBType();
PLUGIN_EXPORT void SelectSharedPB();
PLUGIN_EXPORT void ShowPreferencesDialog();
PLUGIN_EXPORT void PreferencesDialogOK();
PLUGIN_EXPORT void PreferencesDialogCancel();
PLUGIN_EXPORT void OpenPersonalPB();
PLUGIN_EXPORT void OpenSharedPB();

// LAN fax: recipients from a phonebook and saved groups (fax/groups.cpp).
PLUGIN_EXPORT void ShowAddRcptFromPBDialog();
PLUGIN_EXPORT void AddRcptFromPBDialogOK();
PLUGIN_EXPORT void AddRcptFromPBDialogCancel();
PLUGIN_EXPORT void AddFaxRecipientFromPB();
PLUGIN_EXPORT void SelectPBFaxRecipient();
PLUGIN_EXPORT void SelectTmpFaxRecipient();
PLUGIN_EXPORT void RemoveTmpFaxRecipientTest();
PLUGIN_EXPORT void SaveGroup();
PLUGIN_EXPORT void EnableSaveGroupOK();
PLUGIN_EXPORT void SaveGroupOK();
PLUGIN_EXPORT void SaveGroupCancel();

// LAN fax: the fax window, the cover sheet set-up dialog and the summary (fax/fax_window.cpp,
// fax/cover_sheet_summary.cpp).
PLUGIN_EXPORT void LanFaxWindowOK();
PLUGIN_EXPORT void LanFaxWindowCancel();
PLUGIN_EXPORT void ShowFaxCoverSheetSetupDialog();
PLUGIN_EXPORT void FaxCoverSheetSetupDialogOK();
PLUGIN_EXPORT void FaxCoverSheetSetupDialogCancel();
PLUGIN_EXPORT void UpdateCoverSheetSummary();
PLUGIN_EXPORT void UpdateCoverSheetNotes();

// Device communication: refresh, the set-up and installable options dialogs, the media menu,
// the status window, the maintenance assistant and About (device/).
PLUGIN_EXPORT void RefreshBiDiData();
PLUGIN_EXPORT void InvokeBiDiSetupDialog();
PLUGIN_EXPORT void BiDiSetupDialogOK();
PLUGIN_EXPORT void BiDiSetupDialogCancel();
PLUGIN_EXPORT void InvokeInstallableOptionsDialog();
PLUGIN_EXPORT void InstallableOptionsDialogOK();
PLUGIN_EXPORT void InstallableOptionsDialogCancel();
PLUGIN_EXPORT void BiDiMediaMenuSelectionCB();
PLUGIN_EXPORT void InvokeBiDiStatusDialog();
PLUGIN_EXPORT void InvokeMaintenanceAssistant();
PLUGIN_EXPORT void MaintenanceAssistantWindowCancel();
PLUGIN_EXPORT void InvokeAboutDialog();
PLUGIN_EXPORT void CloseAboutDialog();

// Special pages: media selection and cover options, the cover, insert and exception dialogs,
// the list's buttons and its order (specialpages/).
PLUGIN_EXPORT void CFMediaSelectionCB();
PLUGIN_EXPORT void CBMediaSelectionCB();
PLUGIN_EXPORT void InsertMediaSelectionCB();
PLUGIN_EXPORT void ExceptionMediaSelectionCB();
PLUGIN_EXPORT void CoverOptionChange();
PLUGIN_EXPORT void CFPrintingOptionChange();
PLUGIN_EXPORT void CBPrintingOptionChange();
PLUGIN_EXPORT void InvokeSPAddCoverDialog();
PLUGIN_EXPORT void SPAddCoverDialogOK();
PLUGIN_EXPORT void SPAddCoverDialogCancel();
PLUGIN_EXPORT void InvokeSPAddInsertDialog();
PLUGIN_EXPORT void SPInsertOptionsCB();
PLUGIN_EXPORT void SPInsertTestAfterRangeOkCB();
PLUGIN_EXPORT void SPAddInsertsOK();
PLUGIN_EXPORT void SPAddInsertsCancel();
PLUGIN_EXPORT void InvokeSPAddExceptionDialog();
PLUGIN_EXPORT void SPExceptionTestAfterRangeOkCB();
PLUGIN_EXPORT void SPAddExceptionsOK();
PLUGIN_EXPORT void SPAddExceptionsCancel();
PLUGIN_EXPORT void SPListItemSelected();
PLUGIN_EXPORT void SPListEdit();
PLUGIN_EXPORT void SPListDelete();
PLUGIN_EXPORT void SPListDeleteAll();
// The host orders the list with it: true when record `a` belongs after record `b`.
PLUGIN_EXPORT bool SPSummarySort(const AttributeMap& a, const AttributeMap& b);
