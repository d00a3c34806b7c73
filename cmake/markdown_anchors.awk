# Gives every heading below the title of a Markdown file the anchor a
# GitHub page gives it, so that links such as (#interoperability) resolve in
# Doxygen as they do there: lower case, punctuation dropped, spaces as
# hyphens, a repeated anchor numbered from -1. Links to the files that
# become pages of the reference point at those pages. Code blocks are left
# alone.
/^(```|~~~)/ { fenced = !fenced }
!fenced {
  gsub(/\]\(python\/API\.md\)/, "](@ref python_api)")
  gsub(/\]\(tools\/rsfile\/rsfile\.1\)/, "](@ref rsfile)")
  gsub(/\]\(\.\.\/README\.md\)/, "](index.html)")
}
!fenced && /^##+ / {
  title = $0
  sub(/^#+ /, "", title)
  slug = tolower(title)
  gsub(/[^a-z0-9 _-]/, "", slug)
  gsub(/ /, "-", slug)
  if (slug in seen) {
    seen[slug]++
    slug = slug "-" seen[slug]
  } else {
    seen[slug] = 0
  }
  print $0 " {#" slug "}"
  next
}
{ print }
