import { COMPANY_DIRECTORY, COMPANY_STATEMENT } from "./companyReports";
import type { ReportDefinition } from "./definition";
import { ORDER_REGISTER } from "./orderRegister";
import { ORDER_SHEET } from "./orderSheet";
import { SALES_SUMMARY } from "./salesSummary";

/** Every report the server offers, by name. */
export const REPORTS: ReadonlyMap<string, ReportDefinition> = new Map(
  [SALES_SUMMARY, ORDER_REGISTER, ORDER_SHEET, COMPANY_STATEMENT, COMPANY_DIRECTORY].map((r) => [
    r.name,
    r,
  ]),
);

/** A lookup menu's separator between reports. */
export const REPORT_BREAK = { report_name: "report_break", report_title: "" };

/** An entry of a lookup's report menu. */
export function reportChoice(report: ReportDefinition) {
  return { report_name: report.name, report_title: report.title };
}

/** A header-menu entry that opens `report` on the record, labelled with its title. */
export function reportMenuEntry(report: ReportDefinition) {
  return {
    header_menu_type: "menu_report",
    header_menu_label: report.title,
    header_menu_value: report.name,
  };
}

export { COMPANY_DIRECTORY, COMPANY_STATEMENT, ORDER_REGISTER, ORDER_SHEET, SALES_SUMMARY };
