// The entries of the lookup toolbar's menu: the entity's reports (with their
// separators), then the view styles when there is more than one.

import type { ReportChoice, ViewType } from "../config/types.ts";

export type ToolbarMenuEntry =
  | { kind: "separator"; id: string }
  | { kind: "report"; id: string; reportName: string; title: string }
  | { kind: "view"; id: string; style: string; label: string; active: boolean };

function isSeparator(report: ReportChoice): boolean {
  return report.type === "action_break" || report.report_name === "report_break";
}

export function toolbarMenuEntries(
  reports: readonly ReportChoice[],
  viewTypes: readonly ViewType[],
  currentStyle: string,
): ToolbarMenuEntry[] {
  const entries: ToolbarMenuEntry[] = [];
  reports.forEach((report, index) => {
    const id = `report-${index}`;
    if (isSeparator(report)) entries.push({ kind: "separator", id });
    else if (report.report_name !== undefined && report.report_name !== "") {
      entries.push({
        kind: "report",
        id,
        reportName: report.report_name,
        title: report.report_title ?? report.report_name,
      });
    }
  });
  if (viewTypes.length > 1) {
    if (entries.length > 0) entries.push({ kind: "separator", id: "views" });
    for (const type of viewTypes) {
      entries.push({
        kind: "view",
        id: `view-${type.vantle_view_style}`,
        style: type.vantle_view_style,
        label: type.vantle_view_label,
        active: type.vantle_view_style === currentStyle,
      });
    }
  }
  return entries;
}
