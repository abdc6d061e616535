// The one switch from a field section's `section_type` to its editor. The
// document view, list cards and the lookup's filter overlay all draw fields
// through it, so a kind looks and behaves the same everywhere. An unknown
// kind shows as a text field.

import { AutocompleteField } from "./AutocompleteField.tsx";
import { BreadcrumbsField } from "./BreadcrumbsField.tsx";
import { DateField } from "./DateField.tsx";
import { ImageField } from "./ImageField.tsx";
import { LocationField } from "./LocationField.tsx";
import { NumberField } from "./NumberField.tsx";
import { SelectField } from "./SelectField.tsx";
import { TextAreaField } from "./TextAreaField.tsx";
import { TextField } from "./TextField.tsx";
import { ToggleField } from "./ToggleField.tsx";
import type { FieldEditorProps } from "./types.ts";
import { UrlField } from "./UrlField.tsx";

export function FieldEditor(props: FieldEditorProps) {
  switch (props.section.section_type) {
    case "date_fragment":
      return <DateField {...props} />;
    case "autocomplete_fragment":
      return <AutocompleteField {...props} />;
    case "textarea_fragment":
      return <TextAreaField {...props} />;
    case "url_fragment":
      return <UrlField {...props} />;
    case "number_fragment":
    case "money_fragment":
      return <NumberField {...props} />;
    case "select_fragment":
      return <SelectField {...props} />;
    case "toggle_fragment":
      return <ToggleField {...props} />;
    case "image_fragment":
      return <ImageField {...props} />;
    case "breadcrumbs_fragment":
      return <BreadcrumbsField {...props} />;
    case "location_fragment":
      return <LocationField {...props} />;
    default:
      return <TextField {...props} />;
  }
}
