// Linked with every object of the GUI core and only the libraries below it:
// a call from the core up into a widget family, the composition root or the
// plug-in framework leaves a symbol undefined and fails this link. Nothing
// runs it.
int main()
{
    return 0;
}
