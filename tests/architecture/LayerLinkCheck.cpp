// Linked with every object of one layer's library and only the libraries of
// the layers below it: a call from the layer up into a layer above (or into a
// definition that only a layer above holds) leaves a symbol undefined and
// fails this link. Its test only runs what the link made.
int main()
{
    return 0;
}
