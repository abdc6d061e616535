// The bar over the map's top edge: the lookup's reports, and its view
// styles when there is more than one. Each list closes when an entry is
// chosen or the pointer is pressed outside it.

import { useCallback, useMemo, useRef, useState, type ReactNode } from "react";
import { usePressOutside } from "../../client/ui/usePressOutside.ts";
import { useConfigSelector, useConfigStore } from "../config/ConfigProvider.tsx";
import { MenuIcon } from "../lookup/icons.tsx";
import { toolbarMenuEntries } from "../lookup/toolbarMenu.ts";
import { useWorkSpaceActions } from "../placement/WorkSpaceProvider.tsx";

function SquaresIcon() {
  return (
    <svg width={14} height={14} viewBox="0 0 16 16" aria-hidden="true" focusable="false">
      {[
        [2, 2],
        [9, 2],
        [2, 9],
        [9, 9],
      ].map(([x, y]) => (
        <rect
          key={`${String(x)}-${String(y)}`}
          x={x}
          y={y}
          width={5}
          height={5}
          rx={1}
          fill="currentColor"
        />
      ))}
    </svg>
  );
}

function OverlayMenu({
  label,
  icon,
  align,
  children,
}: {
  label: string;
  icon: ReactNode;
  align: "left" | "right";
  children: (close: () => void) => ReactNode;
}) {
  const [open, setOpen] = useState(false);
  const closeMenu = useCallback(() => {
    setOpen(false);
  }, []);
  const area = useRef<HTMLDivElement>(null);
  usePressOutside(area, open, closeMenu);
  return (
    <div className="lk-menu" ref={area}>
      <button
        type="button"
        className="os-btn lk-menu__btn"
        aria-label={label}
        aria-expanded={open}
        onClick={() => {
          setOpen((was) => !was);
        }}
      >
        {icon}
      </button>
      {open && (
        <div
          className={`os-popover lk-menu__panel${align === "right" ? " tile-map__panel--right" : ""}`}
          role="menu"
        >
          {children(() => {
            setOpen(false);
          })}
        </div>
      )}
    </div>
  );
}

export function MapOverlayBar() {
  const store = useConfigStore();
  const { openReport } = useWorkSpaceActions();
  const reports = useConfigSelector((s) => s.tableReports);
  const viewTypes = useConfigSelector((s) => s.vantleViewTypes);
  const current = useConfigSelector((s) => s.currentViewStyle);
  const entries = useMemo(() => toolbarMenuEntries(reports, [], current), [reports, current]);

  return (
    <div className="tile-map__bar">
      {reports.length > 0 && (
        <OverlayMenu label="Reports" icon={<MenuIcon />} align="left">
          {(close) =>
            entries.map((entry) => {
              if (entry.kind === "separator")
                return <div key={entry.id} className="lk-menu__sep" />;
              if (entry.kind !== "report") return null;
              return (
                <button
                  key={entry.id}
                  type="button"
                  role="menuitem"
                  className="os-popover-option"
                  onClick={() => {
                    close();
                    openReport(entry.reportName, null, entry.title);
                  }}
                >
                  {entry.title}
                </button>
              );
            })
          }
        </OverlayMenu>
      )}
      {viewTypes.length > 1 && (
        <OverlayMenu label="View style" icon={<SquaresIcon />} align="right">
          {(close) =>
            viewTypes.map((type) => {
              const active = type.vantle_view_style === current;
              return (
                <button
                  key={type.vantle_view_style}
                  type="button"
                  role="menuitem"
                  data-view-style={type.vantle_view_style}
                  className={
                    active ? "os-popover-option os-popover-option--active" : "os-popover-option"
                  }
                  onClick={() => {
                    close();
                    void store.switchViewStyle(type.vantle_view_style);
                  }}
                >
                  {type.vantle_view_label}
                </button>
              );
            })
          }
        </OverlayMenu>
      )}
    </div>
  );
}
