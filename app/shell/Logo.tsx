import logoDark from "../../assets/logo/logo_box_dark.png";
import logoWhite from "../../assets/logo/logo_box_white.png";
import { useDarkTheme } from "./useDarkTheme.ts";

/** The logo button at the left of both top bars; it opens the settings overlay. */
export function LogoButton({ onClick }: { onClick: () => void }) {
  const dark = useDarkTheme();
  return (
    <button
      type="button"
      className="bar__logo-button"
      aria-label="Settings"
      data-testid="logo"
      onClick={onClick}
    >
      <img className="bar__logo" src={dark ? logoDark : logoWhite} alt="" draggable={false} />
    </button>
  );
}
