# The headers' comments are written for someone reading the header; this
# filter turns them into Doxygen's documentation comments as Doxygen reads
# them, so that the headers need no markup of their own.
#
# The opening comment describes the file.
1s|^/\*$|/** @file|
# Banners between the sections stay plain comments.
/^\/\* =/b
# A block comment at the start of a line documents what follows it.
s|^/\* |/** |
# A comment after a declaration on its line documents that declaration.
s|\([^ ]\)  */\* |\1 /**< |
# An argument's line, its name and two or more spaces before its meaning,
# becomes that parameter's entry.
s|^ \*   \([A-Za-z][A-Za-z0-9]*\)  \+\([^ ]\)| * @param \1 \2|
# The statuses a function returns, in the order its checks run.
s|^ \* Statuses: | * @return Statuses in check order: |
