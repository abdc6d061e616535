// Small inline icons of the lookup view, drawn in the current text colour.

const common = {
  width: 12,
  height: 12,
  viewBox: "0 0 16 16",
  "aria-hidden": true,
  focusable: false,
} as const;

export function FlagIcon() {
  return (
    <svg {...common} className="lk-icon lk-icon--flag">
      <path d="M3 1v14" stroke="currentColor" strokeWidth="1.6" />
      <path d="M4 2h9l-2 3.5L13 9H4z" fill="currentColor" />
    </svg>
  );
}

export function DotIcon({ className }: { className: string }) {
  return (
    <svg {...common} className={`lk-icon lk-dot ${className}`}>
      <circle cx="8" cy="8" r="5" fill="currentColor" />
    </svg>
  );
}

export function MenuIcon() {
  return (
    <svg {...common} width={14} height={14}>
      <path d="M2 4h12M2 8h12M2 12h12" stroke="currentColor" strokeWidth="1.6" />
    </svg>
  );
}

export function SearchIcon() {
  return (
    <svg {...common} width={14} height={14}>
      <circle cx="7" cy="7" r="4.5" fill="none" stroke="currentColor" strokeWidth="1.6" />
      <path d="M10.5 10.5L14 14" stroke="currentColor" strokeWidth="1.6" />
    </svg>
  );
}

export function ChevronIcon({ direction }: { direction: "up" | "down" | "left" | "right" }) {
  const paths = {
    up: "M4 10l4-4 4 4",
    down: "M4 6l4 4 4-4",
    left: "M10 4l-4 4 4 4",
    right: "M6 4l4 4-4 4",
  };
  return (
    <svg {...common}>
      <path d={paths[direction]} fill="none" stroke="currentColor" strokeWidth="1.8" />
    </svg>
  );
}

export function ResizeIcon() {
  return (
    <svg {...common} width={20} height={20}>
      <path
        d="M1 8h14M1 8l3-3M1 8l3 3M15 8l-3-3M15 8l-3 3"
        fill="none"
        stroke="currentColor"
        strokeWidth="1.5"
      />
    </svg>
  );
}
