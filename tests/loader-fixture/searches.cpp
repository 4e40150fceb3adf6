// A program whose search paths are those the check must refuse: an empty
// entry, relative ones and the build tree, given when it is linked.
int main()
{
    return 0;
}
