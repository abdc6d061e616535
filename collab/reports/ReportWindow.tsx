// The body of a report window as the window frame places it: reads which
// report and record the window shows and loads the report view (with its
// pages, tables and charts) by dynamic import when the first report opens.

import { lazy, Suspense } from "react";
import type { FloatWindow, WindowController } from "../../records/index.ts";

const ReportView = lazy(() => import("./ReportView.tsx"));

export function ReportBody({
  win,
  controller,
}: {
  win: FloatWindow;
  controller?: WindowController | undefined;
}) {
  const { reportName, documentId } = win.payload;
  return (
    <Suspense fallback={<div className="report-view__status">Loading report…</div>}>
      <ReportView
        reportName={typeof reportName === "string" ? reportName : ""}
        documentId={
          typeof documentId === "string" || typeof documentId === "number"
            ? String(documentId)
            : null
        }
        windowId={win.id}
        controller={controller}
      />
    </Suspense>
  );
}
