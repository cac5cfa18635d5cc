# Writes a desktop entry at install time from its template, with the full paths of the installed program
# and icon. Set by the caller: ORVANE_ENTRY_TEMPLATE, ORVANE_ENTRY, ORVANE_EXEC, ORVANE_ICON.

# A path as one quoted argument of the Exec key: the quoting rule escapes " ` $ and \ inside the quotes,
# then the string rule doubles every backslash, and a percent sign is doubled so it is no field code.
set(exec "${ORVANE_EXEC}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "\"" "\\\"" exec "${exec}")
string(REPLACE "`" "\\`" exec "${exec}")
string(REPLACE "$" "\\$" exec "${exec}")
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" exec "${exec}")
set(ORVANE_EXEC_ARG "\"${exec}\"")
# The icon is a plain string value: only its backslashes are escaped.
string(REPLACE "\\" "\\\\" ORVANE_ICON_PATH "${ORVANE_ICON}")

configure_file("${ORVANE_ENTRY_TEMPLATE}" "${ORVANE_ENTRY}" @ONLY)
message(STATUS "Installing: ${ORVANE_ENTRY}")
