// The dashboard's card and tag pieces.

import type { ReactNode } from "react";

export function SideCard({
  title,
  aside,
  children,
  testId,
}: {
  title: string;
  aside?: ReactNode;
  children?: ReactNode;
  testId?: string;
}) {
  return (
    <section className="os-box sys-card" data-testid={testId}>
      <header className="sys-card__head">
        <span className="sys-card__title">{title}</span>
        {aside}
      </header>
      {children}
    </section>
  );
}

/** A tag; `grey` is the plain tag. */
export function Tag({ colour, children }: { colour: string; children: ReactNode }) {
  return (
    <span className={`os-tag${colour === "grey" ? "" : ` os-bg--${colour}`}`} data-colour={colour}>
      {children}
    </span>
  );
}

/** A label on the left and a value on the right. */
export function InfoLine({
  label,
  value,
  muted,
}: {
  label: string;
  value: string;
  muted?: boolean;
}) {
  return (
    <div className="sys-line">
      <span className="sys-line__label">{label}</span>
      <span className={muted ? "sys-line__value is-muted" : "sys-line__value"}>{value}</span>
    </div>
  );
}

/** Grey bars that hold the place of rows while they load. */
export function PlaceholderRows({ count }: { count: number }) {
  return (
    <div className="sys-placeholder-rows" data-testid="sys-loading-rows">
      {Array.from({ length: count }, (_, index) => (
        <div key={index} className="sys-placeholder" />
      ))}
    </div>
  );
}
