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
