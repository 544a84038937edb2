// CorvaneException is created here, between the core constants and the feature constants.
%init %{
  if (!tervolo::CreateCorvaneException(d)) return NULL;
%}
%pythoncode %{
CorvaneException = _Tervolo.CorvaneException
%}
